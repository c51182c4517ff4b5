// LazyPanel: a tool's option panel, made the first time anything asks for it.
//
// Every tool is made at start, but a panel is a bar full of controls and the user sees one at a
// time; making each only when its tool is first chosen (or something reads its values) keeps the
// start from waiting for all of them. The maker sets the new panel up from the tool's state, so a
// panel made late shows what one made at start would show by then.
#pragma once

#include <functional>
#include <memory>
#include <utility>

template <class Panel>
class LazyPanel {
public:
    // The maker and the deleter are bound here, where the panel's type is complete: a tool's
    // header may name the panel's class without its definition.
    explicit LazyPanel(std::function<std::unique_ptr<Panel>()> make)
        : make_([make = std::move(make)] { return make().release(); }), panel_(nullptr, [](Panel* p) { delete p; })
    {
    }
    LazyPanel(const LazyPanel&) = delete;
    LazyPanel& operator=(const LazyPanel&) = delete;

    // Makes the panel on the first call. While it is being made there is no panel yet: a new
    // panel asks the option bar to lay out again, and the bar asks the current tool for its panel.
    Panel* get() const
    {
        if (!panel_ && !making_) {
            // Cleared also when the maker throws, so that a later ask tries again.
            struct Making {
                bool& flag;
                ~Making() { flag = false; }
            };
            making_ = true;
            const Making making{making_};
            panel_.reset(make_());
        }
        return panel_.get();
    }
    Panel* operator->() const { return get(); }
    Panel& operator*() const { return *get(); }
    // Whether the panel exists yet; state a tool keeps itself need not reach a panel not yet made.
    bool made() const { return panel_ != nullptr; }

private:
    std::function<Panel*()> make_;
    // Made from const readers too: reading a value the panel holds is what makes it.
    mutable std::unique_ptr<Panel, void (*)(Panel*)> panel_;
    mutable bool making_ = false;
};
