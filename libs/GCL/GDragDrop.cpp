// Drag sources and drop targets of windows.
#include "libs/GCL/GDragDrop.h"

// ---- Drag source --------------------------------------------------------------------------------

HRESULT GDropSourceWrapper::QueryInterface(InterfaceId id, void** out)
{
    return queryOwnInterface(this, InterfaceId::DropSource, id, out);
}

std::uint32_t GDropSourceWrapper::AddRef()
{
    // The count starts at 1 from construction, so whoever creates the wrapper holds the first
    // reference.
    return ++refs;
}

std::uint32_t GDropSourceWrapper::Release()
{
    // The new count goes into a local because after delete this the member must not be read.
    const std::uint32_t r = --refs;
    if (r == 0)
        delete this;
    return r;
}

HRESULT GDropSourceWrapper::QueryContinueDrag(bool escapePressed, std::uint32_t keyState)
{
    // Escape is checked first, so pressing Escape while letting go of the left button cancels
    // instead of dropping.
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if (!(keyState & KEY_LBUTTON))
        return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT GDropSourceWrapper::GiveFeedback(std::uint32_t)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

bool GDropSource::addTypeHandler(GDropSourceTypeHandler* handler)
{
    if (!handler)
        return false;
    handlers.push_back(handler);
    return true;
}

bool GDropSource::removeTypeHandler(GDropSourceTypeHandler* handler)
{
    return handlers.removeFirst(handler);
}

bool GDropSource::hasTypeHandler(GDropSourceTypeHandler* handler) const
{
    return handlers.contains(handler);
}

namespace {
// A count rather than a flag, so that each GDragRunning undoes only its own increment.
int dragsRunning = 0;
}

GDragRunning::GDragRunning()
{
    ++dragsRunning;
}

GDragRunning::~GDragRunning()
{
    --dragsRunning;
}

bool GDragRunning::any()
{
    return dragsRunning > 0;
}

int GDropSource::doDragDrop(int& effect)
{
    // Set first so that every return path reports effect 0 unless a drop happens.
    effect = 0;
    auto* source = new GDropSourceWrapper;
    // With nothing to offer, the source made above is released (its count goes from 1 to 0,
    // deleting it) and 2 means failed.
    if (handlers.empty()) {
        source->Release();
        return 2;
    }
    // The two vectors stay index-aligned: entry i of each comes from handler i, and they are
    // passed on as parallel arrays of formats.size() entries.
    std::vector<FORMATETC> formats;
    std::vector<STGMEDIUM> media;
    for (GDropSourceTypeHandler* h : handlers) {
        formats.push_back(makeFormatEtc(h->format()));
        STGMEDIUM m;
        m.tymed = TYMED_HGLOBAL;
        m.hGlobal = h->data();
        media.push_back(m);
    }
    auto* data = new GDataObjectWrapper(unsigned(formats.size()), formats.data(), media.data());
    std::uint32_t finalEffect = DROPEFFECT_NONE;
    // Alive across the blocking DoDragDrop call, so GDragRunning::any() answers true to drop
    // targets of this program meanwhile.
    const GDragRunning running;
    const HRESULT r = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &finalEffect);
    // Any other result, errors included, stays 2.
    int result = 2;
    if (r == DRAGDROP_S_DROP) {
        result = 0;
        // Copy is tested first: COPY|MOVE gives 1, MOVE alone 2, neither 0.
        effect = (finalEffect & DROPEFFECT_COPY) ? 1 : (finalEffect & DROPEFFECT_MOVE) ? 2 : 0;
    } else if (r == DRAGDROP_S_CANCEL) {
        result = 1;
    }
    data->Release();
    source->Release();
    return result;
}

// ---- Drop target --------------------------------------------------------------------------------

HRESULT GDropTargetWrapper::QueryInterface(InterfaceId id, void** out)
{
    return queryOwnInterface(this, InterfaceId::DropTarget, id, out);
}

std::uint32_t GDropTargetWrapper::AddRef()
{
    return ++refs;
}

std::uint32_t GDropTargetWrapper::Release()
{
    const std::uint32_t r = --refs;
    if (r == 0)
        delete this;
    return r;
}

// Example: Ctrl with only MOVE allowed finds no copy, so e stays NONE and the fallback picks MOVE;
// no keys with COPY|MOVE allowed gives MOVE.
std::uint32_t GDropTargetWrapper::chooseEffect(std::uint32_t keys, std::uint32_t allowed)
{
    std::uint32_t e = DROPEFFECT_NONE;
    if (keys & KEY_CONTROL) {
        if (allowed & DROPEFFECT_COPY)
            e = DROPEFFECT_COPY;
    } else if (keys & KEY_SHIFT) {
        if (allowed & DROPEFFECT_MOVE)
            e = DROPEFFECT_MOVE;
    }
    if (e == DROPEFFECT_NONE)
        e = (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return e;
}

HRESULT GDropTargetWrapper::DragEnter(IDataObject* data, std::uint32_t keys, POINTL, std::uint32_t* effect)
{
    // Cleared on each entry so that a handler picked for an earlier drag never serves this one; a
    // detached owner or a null data object leaves it null.
    current = nullptr;
    if (owner && data) {
        for (GDropTargetTypeHandler* h : owner->getHandlers()) {
            const FORMATETC f = makeFormatEtc(h->format());
            // Handlers are tried in the target's order; the first whose format the data can
            // deliver wins, even when later ones match too.
            if (data->QueryGetData(&f) == S_OK) {
                current = h;
                break;
            }
        }
    }
    if (effect)
        *effect = current ? chooseEffect(keys, *effect) : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT GDropTargetWrapper::DragOver(std::uint32_t keys, POINTL, std::uint32_t* effect)
{
    // The handler picked in DragEnter holds for the whole drag; only the keys can change the
    // effect here.
    if (effect)
        *effect = current ? chooseEffect(keys, *effect) : DROPEFFECT_NONE;
    return S_OK;
}

HRESULT GDropTargetWrapper::DragLeave()
{
    return S_OK;
}

HRESULT GDropTargetWrapper::Drop(IDataObject* data, std::uint32_t keys, POINTL point, std::uint32_t* effect)
{
    if (!current) {
        if (effect)
            *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    const FORMATETC f = makeFormatEtc(current->format());
    STGMEDIUM medium;
    if (data && data->QueryGetData(&f) == S_OK && data->GetData(&f, &medium) == S_OK) {
        // GlobalSize bounds what the handler may read, and the block is unlocked and the medium
        // released even when locking gave null.
        const void* bytes = GlobalLock(medium.hGlobal);
        if (bytes)
            current->drop(bytes, GlobalSize(medium.hGlobal), GPoint(point.x, point.y));
        GlobalUnlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
    }
    if (effect)
        *effect = chooseEffect(keys, *effect);
    return S_OK;
}

GDropTarget::~GDropTarget()
{
    // A successful revoke has already released and cleared the wrapper; otherwise it is detached
    // here, so later calls from the system find owner null and accept nothing.
    if (wrapper && !revoke()) {
        wrapper->owner = nullptr;
        wrapper->Release();
        wrapper = nullptr;
    }
}

bool GDropTarget::registerWindow(std::uint32_t window)
{
    if (window == 0)
        return false;
    // Made once and reused; another registration only updates the window that revoke will use.
    if (!wrapper)
        wrapper = new GDropTargetWrapper(this);
    wrapper->window = window;
    // The external lock keeps the wrapper alive while it is registered; it is undone on a refused
    // registration and in revoke.
    if (CoLockObjectExternal(wrapper, true, false) != S_OK)
        return false;
    if (RegisterDragDrop(window, wrapper) != S_OK) {
        CoLockObjectExternal(wrapper, false, true);
        return false;
    }
    return true;
}

bool GDropTarget::revoke()
{
    if (!wrapper)
        return false;
    // On refusal nothing changes and the wrapper stays registered.
    if (RevokeDragDrop(wrapper->window) != S_OK)
        return false;
    CoLockObjectExternal(wrapper, false, true);
    wrapper->owner = nullptr;
    wrapper->Release();
    wrapper = nullptr;
    return true;
}

bool GDropTarget::addTypeHandler(GDropTargetTypeHandler* handler)
{
    if (!handler)
        return false;
    handlers.push_back(handler);
    return true;
}
