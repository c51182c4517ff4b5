// The service that holds the brush templates the tools and the brush dialog copy from.
#pragma once
#include "libs/GCL/GFileName.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GPtrOwnerVector.h"
#include "libs/GCL/GString.h"

#include "libs/GCL/GFileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <thread>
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
    // records. When the program read the same file ahead (BrushReadAhead) and it is still the
    // file that was read, the templates read then are taken instead of reading it again.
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

// The brush list read and its templates made on a thread of their own from the start of the
// program, while the main thread makes the application and the splash; the first load of that
// very file takes them. Made by the main thread, before the application object; only the main
// thread calls it.
class BrushReadAhead {
public:
    // Starts reading the list file "Brushes/brshs.dat" where the program folder (ending with "/")
    // would have the program keep its data. Nothing is reported, whatever happens: a read that
    // fails is dropped, and the load then reads the file itself and fails as it fails.
    explicit BrushReadAhead(const GFileName& programFolder);
    // Waits for the thread; templates not taken are deleted.
    ~BrushReadAhead();
    BrushReadAhead(const BrushReadAhead&) = delete;
    BrushReadAhead& operator=(const BrushReadAhead&) = delete;

    // The one the program made, while it lives; else null.
    static BrushReadAhead* running();

    // Waits until the read has ended; what was read stays for take.
    void waitUntilRead();

    // For the list file: waits until the read has ended and, when it read that path and the file
    // under it is still the one read (the same identity), moves the templates read to out (in
    // file order, as many as the records allowed) and gives true. Otherwise false and the
    // templates read are dropped. Asked once: later asks give false.
    bool take(const GFileName& file, std::vector<PM::Brush*>& out);
    // Whether a take handed the templates over.
    bool taken() const { return taken_; }

private:
    void drop();

    const GFileName file_;              // the list file read
    // Written by the thread only until it is joined.
    bool read_ = false;
    GFileIdentity identity_;
    std::vector<PM::Brush*> brushes_;
    bool taken_ = false;
    std::thread thread_;
};

// The program's brush service, or null while none exists.
BrushSrv* brushSrv();
