// Inside the data-exchange layer (and for its tests): what keeps a drop source informed while Qt
// runs a drag. It filters the drag's input before Qt's drag does, asks QueryContinueDrag on every
// change of keys or buttons (and with Escape) and on every change of target, and GiveFeedback on
// every change of target or effect; the source's answers cancel the drag, let a release drop, or
// keep it going (a release the source does not take as a drop, an Escape it does not take as a
// cancel).
#pragma once
#include "platform/win32/Ole.h"

#include <QObject>

class DragWatcher : public QObject {
public:
    DragWatcher(IDropSource* source, std::uint32_t keys);
    // The pointer reached another target (or none).
    void targetChanged();
    // The target chose another action.
    void actionChanged(Qt::DropAction action);
    // The source answered DRAGDROP_S_CANCEL.
    bool cancelledBySource = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool ask(bool escape, std::uint32_t keys);
    void cancel();
    IDropSource* source_;
    std::uint32_t keys_;
    std::uint32_t effect_ = DROPEFFECT_NONE;
};
