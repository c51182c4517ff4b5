// The TWAIN entry point over SANE: the manager's and one source's triplets, the source dialog
// built from the device's options, and memory transfers of the sheets it read.
#include "platform/twain/Twain.h"

#include "platform/twain/SaneLibrary.h"
#include "platform/twain/SaneSource.h"
#include "platform/vcl/ThreadMessages.h"
#include "platform/win32/Ole.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace {

// SANE backends read in threads they cancel asynchronously when a scan ends. The C library loads
// its unwinder on a process's first thread exit or cancellation; if that first time falls to a
// backend's reader and its cancel arrives meanwhile, the reader dies holding the loader's lock and
// the next dlclose (sane_exit) or dlopen waits forever. One thread of ours exits first.
void loadUnwinderBeforeSane()
{
    // call_once makes only the first caller create the thread. Joining it means its exit, and with
    // it the unwinder's loading, is over before SANE starts. If pthread_create fails, nothing is
    // done.
    static std::once_flag once;
    std::call_once(once, [] {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, [](void*) -> void* { pthread_exit(nullptr); }, nullptr) == 0)
            pthread_join(thread, nullptr);
    });
}

} // namespace

// SANE's reader threads ask for asynchronous cancellation, and a scan that ends early (a failed or
// cancelled read, a closed dialog) cancels its reader. Cancelled anywhere, a reader can die inside
// malloc holding the allocator's lock, and the program's next allocation waits forever. The
// programs that link this layer export this name (see its CMakeLists), so a backend loaded at run
// time finds it before the C library's: its readers are cancelled at the next cancellation point
// (their pipe writes and device reads) instead.
extern "C" int pthread_setcanceltype(int type, int* oldType)
{
    using SetType = int (*)(int, int*);
    // Looked up once. RTLD_NEXT finds the next definition in load order after this one, which is
    // the C library's; without it every call answers ENOSYS.
    static const auto next = reinterpret_cast<SetType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!next)
        return ENOSYS;
    // Only the asynchronous type is rewritten, to deferred; a deferred request passes through
    // unchanged. Whatever oldType reports is never asynchronous.
    return next(type == PTHREAD_CANCEL_ASYNCHRONOUS ? PTHREAD_CANCEL_DEFERRED : type, oldType);
}

namespace {

// The manager's and the open source's state; one source at a time, as the program uses it.
struct SourceState;

// open lasts from a successful MSG_OPENDSM to MSG_CLOSEDSM. source is null or the one open source.
struct ManagerState {
    bool open = false;
    // SANE's entry points, set when the manager first opens and kept: a source and its scan use
    // them until they end.
    const pmtwain::SaneCalls* sane = nullptr;
    std::unique_ptr<SourceState> source;
    // Increases with each source opened, so the Id of a closed source no longer matches a later
    // one.
    TW_UINT32 nextId = 1;
};

ManagerState& manager()
{
    static ManagerState m;
    return m;
}

// SANE's entry points; only called while the manager is open, or for what it opened.
const pmtwain::SaneCalls& saneCalls()
{
    // Dereferences without a check: sane stays null until the first MSG_OPENDSM that succeeds.
    return *manager().sane;
}

std::string& defaultSourceName()
{
    static std::string name;
    return name;
}

std::function<void(const std::string&)>& defaultSourceListener()
{
    static std::function<void(const std::string&)> listener;
    return listener;
}

pmtwain::SourceChooser& sourceChooser()
{
    static pmtwain::SourceChooser chooser;
    return chooser;
}

void copyName(TW_STR32& to, const std::string& from)
{
    std::memset(to, 0, sizeof to);
    // The array is zero-filled first and at most sizeof - 1 bytes are copied, so the name is
    // always terminated; longer names are cut.
    std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}

std::string nameOf(const TW_STR32& s)
{
    // strnlen stops at the first zero or at the array's end, so a name filling the whole array
    // without a terminator is still read completely.
    return std::string(s, strnlen(s, sizeof s));
}

class SourceDialog;

// Owns the SANE handle opened by MSG_OPENDS; the destructor cancels any scan, deletes the dialog
// and closes the handle, in that order.
struct SourceState {
    SANE_Handle handle = nullptr;
    std::string device;
    TW_UINT32 id = 0;
    bool enabled = false;
    HWND parent = 0;
    // QPointer becomes null once the dialog is deleted, so later uses see that it is gone.
    QPointer<SourceDialog> dialog;
    // The TWAIN message the next MSG_PROCESSEVENT answers (MSG_NULL for none).
    TW_UINT16 pending = MSG_NULL;
    // Sheets read and not yet transferred, the first one in transfer; a failed read leaves its
    // status instead.
    std::deque<pmtwain::Sheet> sheets;
    // Set by scan or readOneSheet when a start or a read fails. memoryTransfer reports it as
    // TWRC_CANCEL or TWRC_FAILURE, and endTransfer clears it.
    SANE_Status failure = SANE_STATUS_GOOD;
    // Rows of the front sheet already copied out; reset for each new sheet.
    std::size_t rowsSent = 0;
    bool scanning = false;   // between sane_start and the end of the sheets

    ~SourceState();
    void wake() const
    {
        // The application learns of the source's news from its next message.
        if (parent)
            PostMessage(parent, 0 /* WM_NULL */, 0, 0);
    }
    bool feeder() const;
    double resolution() const;
    // Reads one sheet from a sane_start that succeeded; false when it failed.
    bool readOneSheet();
    void scan();
    // Calls sane_cancel only while a scan is running. Clearing scanning makes a second call do
    // nothing.
    void endScan()
    {
        if (scanning && handle)
            saneCalls().cancel(handle);
        scanning = false;
    }
};

const SANE_Option_Descriptor* optionNamed(SANE_Handle h, const char* name, SANE_Int& index)
{
    // Options are numbered from 1, because SANE's option 0 holds the option count. The walk ends
    // at the first null descriptor, and index is left untouched when no option has that name.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = saneCalls().getOptionDescriptor(h, i);
        if (!d)
            return nullptr;
        if (d->name && std::strcmp(d->name, name) == 0) {
            index = i;
            return d;
        }
    }
}

// True when the active scan-source option's value, lowercased, contains "feeder" or "adf". For
// example, "ADF Duplex" becomes "adf duplex" and matches, while "Flatbed" does not.
bool SourceState::feeder() const
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = optionNamed(handle, SANE_NAME_SCAN_SOURCE, index);
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0 || !SANE_OPTION_IS_ACTIVE(d->cap))
        return false;
    // The buffer has d->size bytes, SANE's length for a string option; the value is then cut at
    // its first zero.
    std::string value(std::size_t(d->size), '\0');
    if (saneCalls().controlOption(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    value.resize(strnlen(value.c_str(), value.size()));
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return value.find("feeder") != std::string::npos || value.find("adf") != std::string::npos;
}

// 0 when the resolution option is missing, inactive, too small or of another type. A fixed value
// is unfixed, so 300 << 16 becomes 300.0.
double SourceState::resolution() const
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* d = optionNamed(handle, SANE_NAME_SCAN_RESOLUTION, index);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size < SANE_Int(sizeof(SANE_Word)))
        return 0;
    // One word more than the option's size; only the first word is used.
    std::vector<SANE_Word> value(std::size_t(d->size) / sizeof(SANE_Word) + 1);
    if (saneCalls().controlOption(handle, index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return 0;
    if (d->type == SANE_TYPE_FIXED)
        return SANE_UNFIX(value[0]);
    return d->type == SANE_TYPE_INT ? double(value[0]) : 0;
}

bool SourceState::readOneSheet()
{
    std::vector<pmtwain::Frame> frames;
    const SANE_Status s = pmtwain::readSheet(saneCalls(), handle, frames);
    pmtwain::Sheet sheet;
    // A frame set that sheetFromFrames rejects counts as an I/O error even though every read
    // succeeded. Either way the scan is cancelled, and failure waits for the transfer.
    if (s != SANE_STATUS_GOOD || !pmtwain::sheetFromFrames(std::move(frames), sheet)) {
        failure = s != SANE_STATUS_GOOD ? s : SANE_STATUS_IO_ERROR;
        endScan();
        return false;
    }
    sheet.dpi = resolution();
    sheets.push_back(std::move(sheet));
    return true;
}

void SourceState::scan()
{
    // Refused while a scan runs or sheets are still waiting, so one start is never overlapped by
    // another.
    if (!handle || scanning || !sheets.empty())
        return;
    failure = SANE_STATUS_GOOD;
    rowsSent = 0;
    const SANE_Status started = saneCalls().start(handle);
    if (started != SANE_STATUS_GOOD) {
        failure = started;
    } else {
        scanning = true;
        readOneSheet();
    }
    // A sheet, or the news of its failure, is handed over by the transfer.
    pending = MSG_XFERREADY;
    wake();
}

// The source's own dialog: a form of the device's options, Scan and Close.
class SourceDialog : public QDialog {
public:
    // form_ is the scroll area's content and is rebuilt in place by buildOptions. Scan starts
    // reading at once; Close and Escape only ask the application to close.
    explicit SourceDialog(SourceState& source) : source_(source)
    {
        setWindowTitle(QString::fromStdString(source.device));
        setObjectName("ScanSourceDialog");
        auto* layout = new QVBoxLayout(this);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        layout->addWidget(scroll);
        form_ = new QWidget;
        scroll->setWidget(form_);
        auto* buttons = new QDialogButtonBox(this);
        scanButton_ = buttons->addButton(tr("Scan"), QDialogButtonBox::AcceptRole);
        scanButton_->setObjectName("scan");
        closeButton_ = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
        closeButton_->setObjectName("close");
        layout->addWidget(buttons);
        connect(scanButton_, &QPushButton::clicked, this, [this] { source_.scan(); });
        connect(closeButton_, &QPushButton::clicked, this, [this] { askToClose(); });
        buildOptions();
        resize(420, 480);
    }

protected:
    // Escape or closing the window does not hide the dialog. It posts MSG_CLOSEDSREQ, and the
    // dialog goes when the application disables the source.
    void reject() override { askToClose(); }

private:
    void askToClose()
    {
        source_.pending = MSG_CLOSEDSREQ;
        source_.wake();
    }

    void optionChanged(SANE_Int index, void* value)
    {
        SANE_Int info = 0;
        // SANE's status is ignored. Only the info flags decide whether the form is rebuilt, and
        // INEXACT also rebuilds it so the value the device actually took is shown.
        saneCalls().controlOption(source_.handle, index, SANE_ACTION_SET_VALUE, value, &info);
        // Options that came or went with this one: the form is made again once the change
        // has returned to the loop (the widget that changed goes with it).
        if (info & (SANE_INFO_RELOAD_OPTIONS | SANE_INFO_INEXACT))
            QTimer::singleShot(0, this, [this] { buildOptions(); });
    }

    void buildOptions()
    {
        // The old layout and direct child widgets are deleted first, so repeated builds do not
        // stack rows.
        delete form_->layout();
        for (QWidget* w : form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete w;
        auto* form = new QFormLayout(form_);
        SANE_Handle h = source_.handle;
        for (SANE_Int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = saneCalls().getOptionDescriptor(h, i);
            if (!d)
                break;
            // Skips groups, inactive options, options software cannot read, unnamed ones and those
            // without a value size.
            if (d->type == SANE_TYPE_GROUP || !SANE_OPTION_IS_ACTIVE(d->cap) || !(d->cap & SANE_CAP_SOFT_DETECT) ||
                !d->name || d->size <= 0)
                continue;
            // Options of one value only; lists of values are left to their defaults.
            if ((d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED || d->type == SANE_TYPE_BOOL) &&
                d->size != SANE_Int(sizeof(SANE_Word)))
                continue;
            // A null widget (a failed read or an unsupported type) leaves the option out of the
            // form.
            QWidget* widget = makeWidget(i, d);
            if (!widget)
                continue;
            widget->setObjectName(QString::fromUtf8(d->name));
            widget->setEnabled(SANE_OPTION_IS_SETTABLE(d->cap));
            widget->setToolTip(QString::fromUtf8(d->desc ? d->desc : ""));
            form->addRow(QString::fromUtf8(d->title ? d->title : d->name), widget);
        }
    }

    QWidget* makeWidget(SANE_Int i, const SANE_Option_Descriptor* d)
    {
        SANE_Handle h = source_.handle;
        if (d->type == SANE_TYPE_STRING) {
            std::string value(std::size_t(d->size), '\0');
            if (saneCalls().controlOption(h, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
                return nullptr;
            value.resize(strnlen(value.c_str(), value.size()));
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
                auto* box = new QComboBox(form_);
                for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
                    box->addItem(QString::fromUtf8(*s));
                box->setCurrentText(QString::fromStdString(value));
                const std::size_t size = std::size_t(d->size);
                connect(box, &QComboBox::currentTextChanged, this, [this, i, size](const QString& text) {
                    std::string v = text.toStdString();
                    // Padded with zeros to at least the option's size and always one terminating
                    // zero, because SANE reads the full size given in the descriptor.
                    v.resize(std::max(size, v.size() + 1), '\0');
                    optionChanged(i, v.data());
                });
                return box;
            }
            auto* edit = new QLineEdit(QString::fromStdString(value), form_);
            // Leaves room for the terminator; an option of size 1 allows no characters.
            edit->setMaxLength(std::max(0, d->size - 1));
            const std::size_t size = std::size_t(d->size);
            connect(edit, &QLineEdit::editingFinished, this, [this, i, size, edit] {
                std::string v = edit->text().toStdString();
                v.resize(std::max(size, v.size() + 1), '\0');
                optionChanged(i, v.data());
            });
            return edit;
        }
        if (d->type == SANE_TYPE_BUTTON) {
            auto* button = new QPushButton(QString::fromUtf8(d->title ? d->title : d->name), form_);
            connect(button, &QPushButton::clicked, this, [this, i] { optionChanged(i, nullptr); });
            return button;
        }
        SANE_Word value = 0;
        if (saneCalls().controlOption(h, i, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
            return nullptr;
        if (d->type == SANE_TYPE_BOOL) {
            auto* box = new QCheckBox(form_);
            box->setChecked(value != SANE_FALSE);
            connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
                SANE_Word v = on ? SANE_TRUE : SANE_FALSE;
                optionChanged(i, &v);
            });
            return box;
        }
        const bool fixed = d->type == SANE_TYPE_FIXED;
        if (d->type != SANE_TYPE_INT && !fixed)
            return nullptr;
        // Fixed words show as numbers by SANE_UNFIX, dividing by 65536; integers show as they are.
        auto toValue = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
            auto* box = new QComboBox(form_);
            const SANE_Word* list = d->constraint.word_list;
            // list[0] is the entry count and the values follow it. Each item stores its raw word,
            // and the current item is chosen before connect, so filling the box sets no option.
            for (SANE_Word k = 1; k <= list[0]; ++k) {
                box->addItem(QString::number(toValue(list[k])), QVariant(int(list[k])));
                if (list[k] == value)
                    box->setCurrentIndex(box->count() - 1);
            }
            connect(box, &QComboBox::currentIndexChanged, this, [this, i, box](int at) {
                SANE_Word v = SANE_Word(box->itemData(at).toInt());
                optionChanged(i, &v);
            });
            return box;
        }
        auto* spin = new QDoubleSpinBox(form_);
        spin->setDecimals(fixed ? 2 : 0);
        if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
            spin->setRange(toValue(d->constraint.range->min), toValue(d->constraint.range->max));
        } else {
            spin->setRange(-1e9, 1e9);
        }
        spin->setValue(toValue(value));
        connect(spin, &QDoubleSpinBox::editingFinished, this, [this, i, spin, fixed] {
            // SANE_FIX multiplies by 65536, so 2.5 becomes 163840; integers are truncated by the
            // cast.
            SANE_Word v = fixed ? SANE_FIX(spin->value()) : SANE_Word(spin->value());
            optionChanged(i, &v);
        });
        return spin;
    }

    SourceState& source_;
    QWidget* form_ = nullptr;
    QPushButton* scanButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

SourceState::~SourceState()
{
    endScan();
    // The dialog refers to this state, so it is deleted while the state still exists; when it was
    // already deleted, the null pointer deletes nothing.
    delete dialog.data();
    if (handle)
        saneCalls().close(handle);
}

// The devices SANE finds, by name.
std::vector<std::string> deviceNames()
{
    const SANE_Device** list = nullptr;
    std::vector<std::string> names;
    // Local-only is false, so network devices are listed too. Devices without a name are left out.
    if (saneCalls().getDevices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return names;
    for (const SANE_Device** d = list; *d; ++d)
        if ((*d)->name)
            names.emplace_back((*d)->name);
    return names;
}

// -1 when the list is cancelled. indexOf returns the first match, so duplicate names map to the
// first of them.
int chooseFromList(const std::vector<std::string>& devices, int current)
{
    QStringList items;
    for (const std::string& d : devices)
        items << QString::fromStdString(d);
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(nullptr, QObject::tr("Select source"), QObject::tr("Source:"), items, std::max(0, current), false, &ok);
    return ok ? int(items.indexOf(chosen)) : -1;
}

TW_UINT16 identityTriplet(TW_UINT16 message, TW_IDENTITY* identity)
{
    ManagerState& m = manager();
    // Every identity message needs an open manager and an identity to fill.
    if (!m.open || !identity)
        return TWRC_FAILURE;
    switch (message) {
    case MSG_GETDEFAULT: {
        const std::vector<std::string> devices = deviceNames();
        if (devices.empty())
            return TWRC_FAILURE;
        const std::string& chosen = defaultSourceName();
        // The stored default counts only if SANE still lists it; otherwise the first device is
        // reported. Only ProductName is set, and the rest of the identity is zeroed.
        const bool known = std::find(devices.begin(), devices.end(), chosen) != devices.end();
        std::memset(identity, 0, sizeof *identity);
        copyName(identity->ProductName, known ? chosen : devices.front());
        return TWRC_SUCCESS;
    }
    case MSG_USERSELECT: {
        const std::vector<std::string> devices = deviceNames();
        if (devices.empty())
            return TWRC_FAILURE;
        const auto at = std::find(devices.begin(), devices.end(), defaultSourceName());
        const int current = at == devices.end() ? 0 : int(at - devices.begin());
        // An installed chooser replaces the list dialog, and any index out of range is treated as
        // a cancel.
        const int chosen = sourceChooser() ? sourceChooser()(devices, current) : chooseFromList(devices, current);
        if (chosen < 0 || chosen >= int(devices.size()))
            return TWRC_CANCEL;
        // The default is stored before the listener hears of it, so the listener reads the new
        // value.
        pmtwain::setDefaultSource(devices[std::size_t(chosen)]);
        if (defaultSourceListener())
            defaultSourceListener()(devices[std::size_t(chosen)]);
        std::memset(identity, 0, sizeof *identity);
        copyName(identity->ProductName, devices[std::size_t(chosen)]);
        return TWRC_SUCCESS;
    }
    case MSG_OPENDS: {
        if (m.source)
            return TWRC_FAILURE;
        // An empty ProductName means the default device, or the first one when the default is not
        // listed.
        std::string device = nameOf(identity->ProductName);
        if (device.empty()) {
            // The default source, else the first device.
            const std::vector<std::string> devices = deviceNames();
            const std::string& chosen = defaultSourceName();
            if (std::find(devices.begin(), devices.end(), chosen) != devices.end())
                device = chosen;
            else if (!devices.empty())
                device = devices.front();
            else
                return TWRC_FAILURE;
        }
        auto source = std::make_unique<SourceState>();
        if (saneCalls().open(device.c_str(), &source->handle) != SANE_STATUS_GOOD || !source->handle) {
            // Reset so the discarded state's destructor does not close a handle that was never
            // opened.
            source->handle = nullptr;
            return TWRC_FAILURE;
        }
        source->device = device;
        source->id = m.nextId++;
        identity->Id = source->id;
        copyName(identity->ProductName, device);
        m.source = std::move(source);
        return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
        // Refused while enabled, so MSG_DISABLEDS must come first. reset runs the destructor,
        // which cancels, deletes the dialog and closes the handle.
        if (!m.source || identity->Id != m.source->id || m.source->enabled)
            return TWRC_FAILURE;
        m.source.reset();
        return TWRC_SUCCESS;
    default:
        return TWRC_FAILURE;
    }
}

// Only a SET of the transfer mechanism to memory is accepted. A GET answers units, pixel flavour
// or transfer mechanism with a newly allocated one-value block placed in hContainer.
TW_UINT16 capabilityTriplet(SourceState& s, TW_UINT16 message, TW_CAPABILITY* cap)
{
    if (!cap)
        return TWRC_FAILURE;
    if (message == MSG_SET) {
        if (cap->Cap != ICAP_XFERMECH || cap->ConType != TWON_ONEVALUE || !cap->hContainer)
            return TWRC_FAILURE;
        auto* block = static_cast<HGLOBAL>(cap->hContainer);
        const auto* one = static_cast<const TW_ONEVALUE*>(GlobalLock(block));
        // The block must be at least one TW_ONEVALUE in size before Item is read; Item is compared
        // as 16 bits.
        const bool memory = one && GlobalSize(block) >= sizeof(TW_ONEVALUE) && TW_UINT16(one->Item) == TWSX_MEMORY;
        GlobalUnlock(block);
        return memory ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    if (message != MSG_GET)
        return TWRC_FAILURE;
    TW_UINT32 value = 0;
    if (cap->Cap == ICAP_UNITS)
        value = TWUN_INCHES;
    else if (cap->Cap == ICAP_PIXELFLAVOR)
        value = TWPF_VANILLA;   // SANE's line art marks black with 1
    else if (cap->Cap == ICAP_XFERMECH)
        value = TWSX_MEMORY;
    else
        return TWRC_FAILURE;
    (void)s;
    // A movable block, so it is locked to be written and unlocked before it is handed over.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(TW_ONEVALUE));
    if (!block)
        return TWRC_FAILURE;
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    one->ItemType = TWTY_UINT16;
    one->Item = value;
    GlobalUnlock(block);
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = block;
    return TWRC_SUCCESS;
}

TW_FIX32 toFix32(double v)
{
    // Rounds to the nearest 1/65536 for non-negative values. The high half is the whole part and
    // the low 16 bits the fraction: 72.5 gives 4751360, that is Whole 72 and Frac 32768.
    const std::int32_t whole = std::int32_t(v * 65536.0 + 0.5);
    return TW_FIX32{TW_INT16(whole >> 16), TW_UINT16(whole & 0xFFFF)};
}

TW_UINT16 imageInfo(SourceState& s, TW_IMAGEINFO* info)
{
    // Fails only when there is neither a sheet nor a failure to report.
    if (!info || (s.sheets.empty() && s.failure == SANE_STATUS_GOOD))
        return TWRC_FAILURE;
    std::memset(info, 0, sizeof *info);
    if (s.sheets.empty()) {
        // A failed read still has its transfer, which reports the failure.
        info->ImageWidth = 1;
        info->ImageLength = 1;
        info->SamplesPerPixel = 1;
        info->BitsPerSample[0] = 8;
        info->BitsPerPixel = 8;
        info->PixelType = TWPT_GRAY;
        return TWRC_SUCCESS;
    }
    // Describes the front sheet, the one the memory transfer hands out.
    const pmtwain::Sheet& sheet = s.sheets.front();
    info->XResolution = info->YResolution = toFix32(sheet.dpi);
    info->ImageWidth = sheet.width;
    info->ImageLength = sheet.height;
    info->SamplesPerPixel = sheet.pixelType == TWPT_RGB ? 3 : 1;
    for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = TW_INT16(sheet.pixelType == TWPT_BW ? 1 : 8);
    info->BitsPerPixel = TW_INT16(sheet.bitsPerPixel);
    info->PixelType = sheet.pixelType;
    return TWRC_SUCCESS;
}

TW_UINT16 memoryTransfer(SourceState& s, TW_IMAGEMEMXFER* xfer)
{
    if (!xfer)
        return TWRC_FAILURE;
    if (s.sheets.empty())
        return s.failure == SANE_STATUS_CANCELLED ? TWRC_CANCEL : TWRC_FAILURE;
    const pmtwain::Sheet& sheet = s.sheets.front();
    // For example, 850 RGB pixels give rows of 2552 bytes, so a 65536-byte buffer takes 25 rows. A
    // buffer smaller than one row fails.
    const std::size_t rowsLeft = std::size_t(sheet.height) - s.rowsSent;
    const std::size_t rows = std::min(rowsLeft, std::size_t(xfer->Memory.Length) / sheet.rowBytes);
    if (rows == 0 || !xfer->Memory.TheMem)
        return TWRC_FAILURE;
    auto* to = static_cast<std::uint8_t*>(xfer->Memory.TheMem);
    for (std::size_t r = 0; r < rows; ++r)
        sheet.row(s.rowsSent + r, to + r * sheet.rowBytes);
    xfer->Compression = 0;
    xfer->BytesPerRow = TW_UINT32(sheet.rowBytes);
    xfer->Columns = TW_UINT32(sheet.width);
    xfer->Rows = TW_UINT32(rows);
    xfer->XOffset = 0;
    xfer->YOffset = TW_UINT32(s.rowsSent);
    xfer->BytesWritten = TW_UINT32(rows * sheet.rowBytes);
    s.rowsSent += rows;
    // XFERDONE only when the sheet's last row is sent; the sheet stays at the front until
    // MSG_ENDXFER.
    return s.rowsSent == std::size_t(sheet.height) ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 endTransfer(SourceState& s, TW_PENDINGXFERS* pending)
{
    if (!s.sheets.empty())
        s.sheets.pop_front();
    s.rowsSent = 0;
    // Read before clearing, so a failed sheet stops the feeder instead of starting another page.
    const bool failed = s.failure != SANE_STATUS_GOOD;
    s.failure = SANE_STATUS_GOOD;
    // A feeder goes on while it has paper.
    if (s.sheets.empty() && s.scanning && !failed && s.feeder()) {
        // The next page is read synchronously here. Any failed start ends the scan, whatever its
        // status.
        if (saneCalls().start(s.handle) == SANE_STATUS_GOOD)
            s.readOneSheet();
        else
            s.endScan();
    }
    // With no sheet left the scan is cancelled, so scan() may start again from the dialog.
    if (s.sheets.empty())
        s.endScan();
    if (pending) {
        // A fresh failure of the page just read counts as one more transfer, so the application
        // asks again and receives it.
        pending->Count = TW_UINT16(s.sheets.size() + (s.failure != SANE_STATUS_GOOD ? 1 : 0));
        pending->EOJ = 0;
    }
    return TWRC_SUCCESS;
}

// Dispatches one open source's triplets by group, data type and message; any other combination
// fails.
TW_UINT16 sourceTriplet(SourceState& s, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF data)
{
    if (group == DG_CONTROL && dat == DAT_CAPABILITY)
        return capabilityTriplet(s, message, static_cast<TW_CAPABILITY*>(data));
    if (group == DG_CONTROL && dat == DAT_USERINTERFACE && message == MSG_ENABLEDS) {
        auto* ui = static_cast<TW_USERINTERFACE*>(data);
        if (s.enabled || !ui)
            return TWRC_FAILURE;
        // The pointer-sized parent becomes the window that wake() posts to.
        s.parent = HWND(reinterpret_cast<std::uintptr_t>(ui->hParent));
        s.enabled = true;
        // Clears any message left unread from before this enable.
        s.pending = MSG_NULL;
        // Without a user interface of its own the source scans at once.
        if (!ui->ShowUI) {
            s.scan();
            return TWRC_SUCCESS;
        }
        // The dialog has no parent; it is kept through a QPointer.
        s.dialog = new SourceDialog(s);
        s.dialog->show();
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_USERINTERFACE && message == MSG_DISABLEDS) {
        if (!s.enabled)
            return TWRC_FAILURE;
        s.enabled = false;
        s.endScan();
        s.sheets.clear();
        if (s.dialog) {
            s.dialog->hide();
            // Deletion waits for the event loop; the QPointer then becomes null.
            s.dialog->deleteLater();
        }
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_EVENT && message == MSG_PROCESSEVENT) {
        auto* event = static_cast<TW_EVENT*>(data);
        if (!event)
            return TWRC_FAILURE;
        // Each message is handed out once and then cleared. A newer message replaces an unread
        // older one.
        event->TWMessage = s.pending;
        s.pending = MSG_NULL;
        return event->TWMessage == MSG_NULL ? TWRC_NOTDSEVENT : TWRC_DSEVENT;
    }
    if (group == DG_CONTROL && dat == DAT_SETUPMEMXFER && message == MSG_GET) {
        auto* setup = static_cast<TW_SETUPMEMXFER*>(data);
        if (!setup)
            return TWRC_FAILURE;
        // Without a sheet, 4 bytes is the padded row of the 1 by 1 grey image that imageInfo
        // reports for a failure.
        const TW_UINT32 row = s.sheets.empty() ? 4 : TW_UINT32(s.sheets.front().rowBytes);
        setup->MinBufSize = row;
        // The maximum is 1 MiB and the preferred size is 64 KiB, each raised to one row when a row
        // is longer.
        setup->MaxBufSize = std::max<TW_UINT32>(row, 1u << 20);
        setup->Preferred = std::max<TW_UINT32>(row, 64u * 1024u);
        return TWRC_SUCCESS;
    }
    if (group == DG_CONTROL && dat == DAT_PENDINGXFERS && message == MSG_ENDXFER)
        return endTransfer(s, static_cast<TW_PENDINGXFERS*>(data));
    if (group == DG_IMAGE && dat == DAT_IMAGEINFO && message == MSG_GET)
        return imageInfo(s, static_cast<TW_IMAGEINFO*>(data));
    if (group == DG_IMAGE && dat == DAT_IMAGEMEMXFER && message == MSG_GET)
        return memoryTransfer(s, static_cast<TW_IMAGEMEMXFER*>(data));
    // No palettes: SANE delivers grey, line art and colour.
    return TWRC_FAILURE;
}

} // namespace

TW_UINT16 DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 dataType,
                    TW_UINT16 message, TW_MEMREF data)
{
    ManagerState& m = manager();
    if (!origin)
        return TWRC_FAILURE;
    // A null destination addresses the manager; otherwise the open source is found by its Id.
    if (!destination) {
        if (group != DG_CONTROL)
            return TWRC_FAILURE;
        if (dataType == DAT_PARENT && message == MSG_OPENDSM) {
            if (m.open)
                return TWRC_FAILURE;
            const pmtwain::SaneCalls* calls = pmtwain::sane();
            if (!calls)
                return TWRC_FAILURE;
            SANE_Int version = 0;
            // Loaded before sane_init, which brings in the backends and their reader threads.
            loadUnwinderBeforeSane();
            if (calls->init(&version, nullptr) != SANE_STATUS_GOOD)
                return TWRC_FAILURE;
            m.sane = calls;
            m.open = true;
            return TWRC_SUCCESS;
        }
        if (dataType == DAT_PARENT && message == MSG_CLOSEDSM) {
            // Refused while a source is open, since its handle needs SANE until it closes.
            if (!m.open || m.source)
                return TWRC_FAILURE;
            saneCalls().exit();
            m.open = false;
            return TWRC_SUCCESS;
        }
        if (dataType == DAT_IDENTITY)
            return identityTriplet(message, static_cast<TW_IDENTITY*>(data));
        return TWRC_FAILURE;
    }
    if (!m.open || !m.source || destination->Id != m.source->id)
        return TWRC_FAILURE;
    return sourceTriplet(*m.source, group, dataType, message, data);
}

namespace pmtwain {

void setDefaultSource(const std::string& deviceName)
{
    defaultSourceName() = deviceName;
}

const std::string& defaultSource()
{
    return defaultSourceName();
}

void setDefaultSourceListener(std::function<void(const std::string&)> listener)
{
    defaultSourceListener() = std::move(listener);
}

SourceChooser setSourceChooser(SourceChooser chooser)
{
    // Returns the previous chooser so a caller can put it back.
    SourceChooser previous = std::move(sourceChooser());
    sourceChooser() = std::move(chooser);
    return previous;
}

bool scanningAvailable()
{
    // While the manager is open, true without touching SANE. Otherwise an init followed by an exit
    // probes it; the loaded library stays for later use.
    if (manager().open)
        return true;
    const SaneCalls* calls = sane();
    if (!calls)
        return false;
    SANE_Int version = 0;
    loadUnwinderBeforeSane();
    if (calls->init(&version, nullptr) != SANE_STATUS_GOOD)
        return false;
    calls->exit();
    return true;
}

} // namespace pmtwain
