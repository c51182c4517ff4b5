// The effect service: makes effects by their numeric id and lists the ones it offers.
#pragma once
#include <vector>

namespace PM {
class Effect;
}

// No effect is offered yet: the list is empty and every id is refused, so effect sessions
// cannot start.
class EffectSrv {
public:
    EffectSrv() = default;
    EffectSrv(const EffectSrv&) = delete;
    EffectSrv& operator=(const EffectSrv&) = delete;
    virtual ~EffectSrv() = default;

    // The offered effect ids in menu order.
    const std::vector<int>& effectIds() const { return ids_; }
    // A new effect of the id (the caller deletes it); preset -1 keeps its parameters, another
    // value selects that preset. Null for an id the service does not offer.
    PM::Effect* createEffect(int id, int preset);

private:
    std::vector<int> ids_;
};
