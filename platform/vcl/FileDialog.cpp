// The file dialog over a QFileDialog embedded in a modal form.
#include "platform/vcl/FileDialog.h"

#include "platform/vcl/NonClient.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QPushButton>

#include <algorithm>

namespace {

QString qs(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

// "desc|pat;pat|desc|pat" as Qt's name filters "desc (pat pat)". A description that already
// ends with its patterns in parentheses keeps only the text before them.
QStringList nameFilters(const std::string& filter)
{
    const QStringList parts = qs(filter).split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i].trimmed();
        if (desc.endsWith(u')')) {
            const qsizetype open = desc.lastIndexOf(u'(');
            if (open > 0)
                desc = desc.left(open).trimmed();
        }
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            patterns << (p.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : p.trimmed());
        out << desc + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

// A list that drops down below its box, whichever entry is current. (Styles that open it over
// the current entry put the entries at another place each time, so that a click where the user
// saw a type a moment ago picks another.)
class DropDownListStyle : public QProxyStyle {
public:
    // Over the application's own style, so that the list looks as every other one does.
    DropDownListStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QComboBox* typeList(QFileDialog* dialog)
{
    return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

constexpr int kChooserWidth = 760;
constexpr int kChooserHeight = 400;

// Qt's file dialog, asking its owner before it takes a choice.
class ChooserDialog : public QFileDialog {
public:
    ChooserDialog(QWidget* parent, TFileDialog& owner) : QFileDialog(parent, Qt::Widget), owner_(owner) {}

    void accept() override
    {
        if (acceptMode() == QFileDialog::AcceptSave && owner_.OnConfirmName) {
            if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); edit && !edit->text().isEmpty()) {
                const QString confirmed = qs(owner_.OnConfirmName(utf8(edit->text())));
                if (confirmed != edit->text())
                    edit->setText(confirmed);
            }
        }
        // A save name the file system cannot hold is otherwise refused without a word.
        if (acceptMode() == QFileDialog::AcceptSave && owner_.OnCanAccept) {
            const QStringList files = selectedFiles();
            if (!files.isEmpty() && !owner_.OnCanAccept(utf8(QFileInfo(files.front()).absoluteFilePath())))
                return;
        }
        QFileDialog::accept();
    }

private:
    TFileDialog& owner_;
};

} // namespace

// The standard controls: the QFileDialog as a plain child widget of the control's window. Keys
// and clicks reach it as Qt delivers them, so its own editing, navigation and buttons work.
class FileChooserControl : public TWinControl {
public:
    explicit FileChooserControl(TFileDialog& owner) : dialog(new ChooserDialog(Widget(), owner))
    {
        dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog->setWindowFlags(Qt::Widget);
        dialog->show();
    }
    QFileDialog* dialog;

protected:
    void Resize() override
    {
        dialog->setGeometry(0, 0, Width(), Height());
        TWinControl::Resize();
    }
};

TFileDialog::TFileDialog(TForm* owner, Kind kind)
    : TForm(owner), chooser_(std::make_unique<FileChooserControl>(*this)),
      extension_(std::make_unique<TCustomControl>()), kind_(kind)
{
    SetBorderStyle(bsDialog);
    QFileDialog* d = chooser_->dialog;
    if (kind == fdSave) {
        d->setAcceptMode(QFileDialog::AcceptSave);
        d->setFileMode(QFileDialog::AnyFile);
    } else {
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setFileMode(QFileDialog::ExistingFile);
    }
    // The file list's columns take the width their texts need at the font we ship; the names
    // have the rest.
    if (auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (QComboBox* types = typeList(d)) {
        auto* style = new DropDownListStyle;
        style->setParent(types);
        types->setStyle(style);
    }
    chooser_->SetParent(this);
    extension_->SetParent(this);
    QObject::connect(d, &QFileDialog::finished, [this](int result) {
        fileNames_.clear();
        if (result == QDialog::Accepted)
            for (const QString& f : chooser_->dialog->selectedFiles())
                fileNames_.push_back(utf8(QFileInfo(f).absoluteFilePath()));
        SetModalResult(result == QDialog::Accepted && !fileNames_.empty() ? mrOk : mrCancel);
    });
    QObject::connect(d, &QFileDialog::currentChanged, [this](const QString&) { selectionMayHaveChanged(); });
    if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(name, &QLineEdit::textChanged, [this](const QString&) { selectionMayHaveChanged(); });
    QObject::connect(d, &QFileDialog::filterSelected, [this](const QString&) {
        if (OnTypeChange)
            OnTypeChange(this);
    });
    SetBounds(0, 0, kChooserWidth, kChooserHeight);
}

TFileDialog::~TFileDialog()
{
    OnConfirmName = nullptr;
    OnCanAccept = nullptr;
    OnSelectionChange = nullptr;
    OnTypeChange = nullptr;
    if (auto* name = chooser_->dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::disconnect(name, &QLineEdit::textChanged, nullptr, nullptr);
    QObject::disconnect(chooser_->dialog, &QFileDialog::finished, nullptr, nullptr);
    QObject::disconnect(chooser_->dialog, &QFileDialog::currentChanged, nullptr, nullptr);
    QObject::disconnect(chooser_->dialog, &QFileDialog::filterSelected, nullptr, nullptr);
}

QFileDialog* TFileDialog::Chooser() const
{
    return chooser_->dialog;
}

void TFileDialog::SetFilter(const std::string& filter)
{
    chooser_->dialog->setNameFilters(nameFilters(filter));
    // Every type in view at once: nothing scrolls by the current one either.
    if (QComboBox* types = typeList(chooser_->dialog))
        types->setMaxVisibleItems(std::max(types->maxVisibleItems(), types->count()));
}

void TFileDialog::SetFilterIndex(int index)
{
    const QStringList filters = chooser_->dialog->nameFilters();
    if (index >= 1 && index <= filters.size())
        chooser_->dialog->selectNameFilter(filters[index - 1]);
}

int TFileDialog::FilterIndex() const
{
    return int(chooser_->dialog->nameFilters().indexOf(chooser_->dialog->selectedNameFilter())) + 1;
}

void TFileDialog::SetMultiSelect(bool on)
{
    if (kind_ == fdOpen)
        chooser_->dialog->setFileMode(on ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
}

void TFileDialog::SetFolder(const std::string& folder)
{
    if (!folder.empty() && QFileInfo(qs(folder)).isDir())
        chooser_->dialog->setDirectory(qs(folder));
}

std::string TFileDialog::Folder() const
{
    return utf8(chooser_->dialog->directory().absolutePath());
}

void TFileDialog::SetFileNameText(const std::string& name)
{
    if (auto* edit = chooser_->dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(qs(name));
    else
        chooser_->dialog->selectFile(qs(name));
}

std::string TFileDialog::FileNameText() const
{
    if (auto* edit = chooser_->dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return utf8(edit->text());
    return {};
}

void TFileDialog::SetDefaultSuffix(const std::string& extension)
{
    chooser_->dialog->setDefaultSuffix(qs(extension));
}

TWinControl* TFileDialog::ExtensionArea() const
{
    return extension_.get();
}

void TFileDialog::SetExtensionHeight(int height)
{
    extensionHeight_ = height < 0 ? 0 : height;
    SetBounds(Left(), Top(), Width(), kChooserHeight + extensionHeight_);
    layOut();
}

int TFileDialog::CancelButtonLeft()
{
    QFileDialog* d = chooser_->dialog;
    if (auto* box = d->findChild<QDialogButtonBox*>())
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) {
            d->ensurePolished();
            if (QLayout* l = d->layout())
                l->activate();
            return cancel->mapTo(d, QPoint(0, 0)).x();
        }
    return 0;
}

std::string TFileDialog::CurrentPath() const
{
    const QStringList chosen = chooser_->dialog->selectedFiles();
    if (chosen.size() != 1)
        return {};
    const QFileInfo info(chosen.front());
    return info.isFile() ? utf8(info.absoluteFilePath()) : std::string();
}

void TFileDialog::selectionMayHaveChanged()
{
    const std::string now = CurrentPath();
    if (now == lastCurrent_)
        return;
    lastCurrent_ = now;
    if (OnSelectionChange)
        OnSelectionChange(this);
}

bool TFileDialog::Execute()
{
    fileNames_.clear();
    lastCurrent_.clear();
    chooser_->dialog->show();
    layOut();
    placeOnOwner();
    // The user starts by typing or pasting a name, as in the desktop's own dialogs.
    if (auto* name = chooser_->dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setFocus(Qt::OtherFocusReason);
    return ShowModal() == mrOk;
}

void TFileDialog::placeOnOwner()
{
    // Like the program's other dialogs: centred on its owner within the work area of the owner's
    // screen, on the work area's centre without an owner.
    TForm* owner = Owner();
    const TRect work = GetWorkAreaOf(owner ? owner->Handle() : 0);
    const TRect ownerBounds = owner ? owner->BoundsRect() : TRect();
    const TPoint at = DialogPosition(owner ? &ownerBounds : nullptr, work, Width(), Height());
    SetBounds(at.X, at.Y, Width(), Height());
}

void TFileDialog::CloseDialog()
{
    SetModalResult(mrCancel);
}

void TFileDialog::UnhandledKey(TMessage& m)
{
    if (m.Msg == WM_KEYDOWN && m.WParam == VK_ESCAPE) {
        CloseDialog();
        m.Result = 1;
        return;
    }
    if (m.Msg == WM_KEYDOWN && m.WParam == VK_RETURN) {
        QMetaObject::invokeMethod(chooser_->dialog, "accept");
        m.Result = 1;
        return;
    }
    TForm::UnhandledKey(m);
}

void TFileDialog::Resize()
{
    TForm::Resize();
    layOut();
}

void TFileDialog::layOut()
{
    const TRect client = ClientRect();
    const int chooserHeight = std::max(0, client.Height() - extensionHeight_);
    chooser_->SetBounds(0, 0, client.Width(), chooserHeight);
    extension_->SetBounds(0, chooserHeight, client.Width(), extensionHeight_);
}
