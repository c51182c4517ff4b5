// The brush templates, their file and their change listeners.
#include "canvas/brush/BrushSrv.h"

#include "canvas/brush/Brush.h"

#include "libs/GCL/GFileLocations.h"
#include "libs/GCL/GSmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

BrushSrv* programService = nullptr;
// The read ahead of this run of the program; only the main thread reads and sets it.
BrushReadAhead* runningReadAhead = nullptr;
// The read-ahead thread's niceness: the main thread comes first where both want the same core.
constexpr int kReadAheadNice = 10;
constexpr const char* kListFileName = "Brushes/brshs.dat";

constexpr size_t nameBytes = 64;
constexpr size_t paramBytes = sizeof(BrushParams);
constexpr size_t headBytes = nameBytes + paramBytes;
// Far beyond any list of templates: a larger file is not a brush list.
constexpr off_t maxFileBytes = off_t(256) << 20;

int32_t readLe32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void writeLe32(uint8_t* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}

bool readWhole(const std::string& path, std::vector<uint8_t>& bytes, GFileIdentity* identity = nullptr)
{
    // A pipe or device under the brushes file's name is refused without waiting on it.
    std::string read;
    if (readSmallFile(path, std::min(smallfile::kBrushesCap, std::uint64_t(maxFileBytes)), read, identity) !=
        GSmallFileRead::Read)
        return false;
    bytes.assign(read.begin(), read.end());
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// A record's values held to the ranges the brush dialog offers, so that a damaged or hostile file
// cannot make dabs loop without end or arithmetic overflow. Sizes up to twice the dialog's largest
// stay (the tip chooser sets the size to a tip's own side); larger ones would make the softening of
// the tip take seconds.
void holdToRanges(BrushParams& p)
{
    auto hold = [](int32_t& v, int lo, int hi) { v = std::clamp(v, int32_t(lo), int32_t(hi)); };
    hold(p.size, 0, 2 * BrushSrv::maxTipSize);
    hold(p.workSize, 1, 2 * BrushSrv::maxTipSize);
    hold(p.pressure, 1, 100);
    hold(p.spray, 0, 100);
    hold(p.step, 1, 5000);
    hold(p.soft, 0, 100);
    hold(p.flat, 0, 100);
    p.rotate = ((p.rotate % 360) + 360) % 360;
    for (int32_t* v : {&p.hold, &p.change, &p.smear, &p.fader, &p.dotRadius, &p.dotHue, &p.dotSat, &p.dotBright,
                       &p.orbitRadius, &p.orbitRotSpeed, &p.orbitSpeedGrow, &p.orbitGrowAm})
        hold(*v, 0, 100);
    hold(p.dots, 1, 100);
    for (int32_t* v : {&p.dotHueMax, &p.dotSatMax, &p.dotBrightMax})
        hold(*v, 0, 255);
    hold(p.orbitNum, 1, PM::Brush::orbitSlots - 1);
}

} // namespace

BrushSrv::BrushSrv() : BrushSrv(filePathFor(GFileKind::Data, kListFileName)) {}

BrushSrv::BrushSrv(const GFileName& file) : file_(file)
{
    if (!programService)
        programService = this;
}

BrushSrv::~BrushSrv()
{
    if (programService == this)
        programService = nullptr;
}

BrushSrv* brushSrv()
{
    return programService;
}

void BrushSrv::readRecords(const uint8_t* data, size_t size, std::vector<PM::Brush*>& out)
{
    size_t at = 0;
    while (size - at >= headBytes) {
        const uint8_t* head = data + at;
        BrushParams params;
        int32_t* fields = reinterpret_cast<int32_t*>(&params);
        for (size_t i = 0; i < paramBytes / 4; ++i)
            fields[i] = readLe32(head + nameBytes + 4 * i);
        const int n = params.tipSize;
        if (n < 1 || n > maxTipSize || size_t(n) * size_t(n) > size - at - headBytes)
            return;
        holdToRanges(params);
        const char* nameField = reinterpret_cast<const char*>(head);
        const std::string name(nameField, strnlen(nameField, nameBytes));
        // The tip is made when the template is first used: what a record states (its size,
        // softness, turn) can cost far more than its bytes.
        auto brush = std::make_unique<PM::Brush>(params, head + headBytes, GString(name.c_str()),
                                                 PM::Brush::TipBuild::OnFirstUse);
        out.push_back(brush.release());
        at += headBytes + size_t(n) * size_t(n);
    }
}

bool BrushSrv::load()
{
    if (file_.isEmpty())
        return false;
    std::vector<PM::Brush*> read;
    BrushReadAhead* ahead = BrushReadAhead::running();
    if (!ahead || !ahead->take(file_, read)) {
        std::vector<uint8_t> bytes;
        if (!readWhole(file_.c_str(), bytes))
            return false;
        readRecords(bytes.data(), bytes.size(), read);
    }
    if (read.size() < size_t(minTemplates)) {
        for (PM::Brush* b : read)
            delete b;
        return false;
    }
    for (PM::Brush* b : read)
        brushes_.push_back(b);
    return true;
}

BrushReadAhead::BrushReadAhead(const GFileName& programFolder)
    // Where the file lives is found here, before the thread starts: it reads the environment and
    // the program folder's owner, and the application made meanwhile must not race with it.
    : file_(plannedFilePathFor(GFileKind::Data, kListFileName, programFolder))
{
    if (!runningReadAhead)
        runningReadAhead = this;
    if (file_.isEmpty())
        return;
    // The thread gets its own copy of the path: nothing it reads is written meanwhile.
    thread_ = std::thread([this, path = std::string(file_.c_str())] {
        (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), kReadAheadNice);
        std::vector<uint8_t> bytes;
        GFileIdentity identity;
        if (!readWhole(path, bytes, &identity))
            return;
        std::vector<PM::Brush*> made;
        try {
            BrushSrv::readRecords(bytes.data(), bytes.size(), made);
        } catch (...) {
            // Out of memory: the load reads the file again and meets it there.
            for (PM::Brush* b : made)
                delete b;
            return;
        }
        brushes_ = std::move(made);
        identity_ = identity;
        read_ = true;
    });
}

BrushReadAhead::~BrushReadAhead()
{
    if (runningReadAhead == this)
        runningReadAhead = nullptr;
    waitUntilRead();
    drop();
}

BrushReadAhead* BrushReadAhead::running()
{
    return runningReadAhead;
}

void BrushReadAhead::waitUntilRead()
{
    if (thread_.joinable())
        thread_.join();
}

void BrushReadAhead::drop()
{
    for (PM::Brush* b : brushes_)
        delete b;
    brushes_.clear();
    read_ = false;
}

bool BrushReadAhead::take(const GFileName& file, std::vector<PM::Brush*>& out)
{
    waitUntilRead();
    // What was read stands for the file only while the path names the very same file, unchanged
    // since: a file replaced, rewritten or removed meanwhile is read again by the load.
    struct stat now {};
    const bool same = read_ && file == file_ && ::stat(file.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
                      fileIdentityOf(now) == identity_;
    if (same) {
        out.insert(out.end(), brushes_.begin(), brushes_.end());
        brushes_.clear();
        taken_ = true;
    }
    drop();
    return same;
}

std::vector<uint8_t> BrushSrv::recordOf(const PM::Brush& brush)
{
    const BrushParams& params = brush.parameterBlock();
    const size_t tip = size_t(params.tipSize) * size_t(params.tipSize);
    std::vector<uint8_t> out(headBytes + tip, 0);
    const std::string name = brush.name().c_str();
    std::memcpy(out.data(), name.data(), std::min(name.size(), nameBytes - 1));
    const int32_t* fields = reinterpret_cast<const int32_t*>(&params);
    for (size_t i = 0; i < paramBytes / 4; ++i)
        writeLe32(out.data() + nameBytes + 4 * i, fields[i]);
    std::memcpy(out.data() + headBytes, brush.sourceTip(), tip);
    return out;
}

bool BrushSrv::save()
{
    if (file_.isEmpty())
        return false;
    const std::string path = file_.c_str();
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = true;
    for (PM::Brush* brush : brushes_) {
        const std::vector<uint8_t> rec = recordOf(*brush);
        if (!(ok = writeAll(fd, rec.data(), rec.size())))
            break;
    }
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (ok && ::stat(path.c_str(), &old) == 0)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    else if (ok)
        ok = ::fchmod(fd, 0644) == 0;
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

PM::Brush* BrushSrv::brushAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= brushes_.size())
        throw std::out_of_range("vector");
    return brushes_[static_cast<std::size_t>(index)];
}

void BrushSrv::add(PM::Brush* brush)
{
    if (!brush)
        return;
    brushes_.push_back(brush);
    notifyChanged();
}

void BrushSrv::remove(const GString& name)
{
    for (std::size_t i = 0; i < brushes_.size(); ++i) {
        if (brushes_[i]->name() == name) {
            delete brushes_.take(static_cast<std::ptrdiff_t>(i));
            notifyChanged();
            return;
        }
    }
}

bool BrushSrv::removeAt(int index)
{
    if (index < 0 || std::size_t(index) >= brushes_.size())
        return false;
    delete brushes_.take(static_cast<std::ptrdiff_t>(index));
    notifyChanged();
    return true;
}

PM::Brush* BrushSrv::findByName(const GString& name) const
{
    for (PM::Brush* brush : brushes_)
        if (brush->name() == name)
            return brush;
    return nullptr;
}

void BrushSrv::addChangeListener(BrushSrvListener* listener)
{
    if (listener)
        listeners_.push_back(listener);
}

void BrushSrv::removeChangeListener(BrushSrvListener* listener)
{
    const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end())
        listeners_.erase(it);
}

void BrushSrv::notifyChanged()
{
    // A listener may take itself off while it is called: walk a copy.
    const CbBrushSrvChangedVector listeners = listeners_;
    for (BrushSrvListener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            (*listener)(this);
}
