// The service that holds the brush templates the tools and the brush dialog copy from.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GPtrOwnerVector.h"
#include "libs/GCL/GString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PM {
class Brush;
}

class BrushSrv;
using BrushVector = GPtrOwnerVector<PM::Brush>;
using BrushSrvListener = GFunctorBase1_void<BrushSrv*>;
// Not owned: each listener belongs to whoever registered it and is taken off before it goes.
using CbBrushSrvChangedVector = std::vector<BrushSrvListener*>;

// The templates in their file order, owned; the listeners, told of every change of the list.
//
// The brush list file is a plain run of records: a 64-byte name, the 140-byte parameter block and
// the tipSize x tipSize source tip.
class BrushSrv {
public:
    // The tools rely on templates 0 to 23 (the pen starts with 23).
    static constexpr int minTemplates = 24;
    // Tip sides a record may claim: the brush sizes.
    static constexpr int maxTipSize = 200;

    // The list file is "Brushes/brshs.dat" where the program keeps its data. The first service
    // made becomes the program's (brushSrv) until it goes.
    BrushSrv();
    // The list file given.
    explicit BrushSrv(const GFileName& file);
    BrushSrv(const BrushSrv&) = delete;
    BrushSrv& operator=(const BrushSrv&) = delete;
    // Deletes every template.
    virtual ~BrushSrv();

    // Reads the list file and appends its templates, without telling the listeners. False, with
    // the list unchanged, when the file cannot be read or holds fewer than minTemplates usable
    // records.
    bool load();
    // Writes every template to a fresh file beside the list file and puts it in its place only
    // when all of it was written; false, the old file kept, otherwise.
    bool save();

    const GFileName& file() const { return file_; }
    const BrushVector& brushes() const { return brushes_; }
    // The template at the index; std::out_of_range ("vector") at or beyond the end.
    PM::Brush* brushAt(int index) const;
    // Appends and owns the brush, then tells the listeners.
    void add(PM::Brush* brush);
    // Deletes the first template of exactly that name and tells the listeners; nothing when none.
    void remove(const GString& name);
    // Deletes the template at the index and tells the listeners; false (nothing changed) outside
    // the list.
    bool removeAt(int index);
    // The first template of exactly that name, or null.
    PM::Brush* findByName(const GString& name) const;
    // The listener stays its registrant's, who takes it off with removeChangeListener.
    void addChangeListener(BrushSrvListener* listener);
    void removeChangeListener(BrushSrvListener* listener);
    // Calls every listener in the order they came, with this service.
    void notifyChanged();

    // The usable records at the start of the bytes, appended to out in order. Reading stops at a
    // record cut short or one whose tip side is outside 1..maxTipSize; values are held to the
    // brush dialog's ranges (the orbit count to 1..100).
    static void readRecords(const uint8_t* data, size_t size, std::vector<PM::Brush*>& out);
    // One record as the file stores it.
    static std::vector<uint8_t> recordOf(const PM::Brush& brush);

private:
    GFileName file_;
    BrushVector brushes_;
    CbBrushSrvChangedVector listeners_;
};

// The program's brush service, or null while none exists.
BrushSrv* brushSrv();
