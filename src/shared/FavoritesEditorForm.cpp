#include "FavoritesEditorForm.h"

#include "CaseFold.h"
#include "Dialogs.h"
#include "SysRoutines.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString FileFilter = QStringLiteral("YML files (*.yml)");
const QString FolderTitle = QStringLiteral("Select folder to add as favorite");

// Where the folder chooser starts: the desktop when there is one, else
// (Dialogs) the home folder.
QString desktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString cleanFolder(const QString &folder)
{
    return QDir::cleanPath(folder);
}

} // namespace

TFavoritesEditorForm::TFavoritesEditorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FavoritesEditorForm"));
    setWindowTitle(QStringLiteral("Organize favorites"));
    setWindowFlag(Qt::Tool, true);
    setModal(true);
    setSizeGripEnabled(true);
    // The organiser is fitted to its contents before it shows: room for paths of some length.
    setMinimumSize(560, 360);
    resize(560, 360);

    auto *layout = new QHBoxLayout(this);
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::DoubleClicked);
    ListView1->setUniformItemSizes(true);
    ListView1->setItemDelegate(new TFavoriteRowDelegate(ListView1));
    layout->addWidget(ListView1, 1);

    auto *buttons = new QVBoxLayout;
    auto button = [&](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BtnAddFile = button(QStringLiteral("Add file"), "BtnAddFile");
    BtnAddFlr = button(QStringLiteral("Add folder"), "BtnAddFlr");
    BtnEdit = button(QStringLiteral("Edit"), "BtnEdit");
    BtnDel = button(QStringLiteral("Delete"), "BtnDel");
    BtnUp = button(QStringLiteral("Move Up"), "BtnUp");
    BtnDn = button(QStringLiteral("Move Down"), "BtnDn");
    BtnSort = button(QStringLiteral("Sort"), "BtnSort");
    BtnSort->setToolTip(QStringLiteral("Sort favorites alphabetically"));
    buttons->addStretch(1);
    BtnOK = button(QStringLiteral("OK"), "BtnOK");
    BtnCancel = button(QStringLiteral("Cancel"), "BtnCancel");
    layout->addLayout(buttons);

    connect(BtnAddFile, &QPushButton::clicked, this, &TFavoritesEditorForm::BtnAddFileClick);
    connect(BtnAddFlr, &QPushButton::clicked, this, &TFavoritesEditorForm::BtnAddFlrClick);
    connect(BtnEdit, &QPushButton::clicked, this, &TFavoritesEditorForm::BtnEditClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFavoritesEditorForm::BtnDelClick);
    connect(BtnUp, &QPushButton::clicked, this, &TFavoritesEditorForm::BtnUpClick);
    connect(BtnDn, &QPushButton::clicked, this, &TFavoritesEditorForm::BtnDnClick);
    connect(BtnSort, &QPushButton::clicked, this, &TFavoritesEditorForm::BtnSortClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Every change of the rows or the selection re-checks the row buttons.
    connect(ListView1, &QListWidget::itemSelectionChanged, this, &TFavoritesEditorForm::UpdateButtons);
    QAbstractItemModel *model = ListView1->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &TFavoritesEditorForm::UpdateButtons);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TFavoritesEditorForm::UpdateButtons);
    connect(model, &QAbstractItemModel::modelReset, this, &TFavoritesEditorForm::UpdateButtons);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TFavoritesEditorForm::UpdateButtons);
    UpdateButtons();
}

TFavoritesEditorForm::~TFavoritesEditorForm()
{
    if (ListView1) {
        ListView1->model()->disconnect(this);
        ListView1->disconnect(this);
    }
}

QString TFavoriteRowDelegate::ElidedPath(const QString &path, const QFontMetrics &fm, int width)
{
    if (width <= 0 || fm.horizontalAdvance(path) <= width)
        return path;
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut <= 0 || cut == path.size() - 1)
        return fm.elidedText(path, Qt::ElideMiddle, width);
    const QString name = path.mid(cut); // with its separator
    const int room = width - fm.horizontalAdvance(name);
    if (room < fm.horizontalAdvance(QStringLiteral("\u2026")) * 3)
        return fm.elidedText(path, Qt::ElideLeft, width);
    return fm.elidedText(path.left(cut), Qt::ElideMiddle, room) + name;
}

void TFavoriteRowDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->rect.width() <= 0)
        return; // measuring, not drawing
    const QWidget *w = option->widget;
    const QStyle *style = w ? w->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    option->text = ElidedPath(option->text, option->fontMetrics, option->rect.width() - 2 * margin - 2);
    option->textElideMode = Qt::ElideNone;
}

QString TFavoriteRowDelegate::DisplayedText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    return o.text;
}

std::unique_ptr<IFavoritesDialog> CreateFavoritesEditorForm(QWidget *owner)
{
    return std::make_unique<TFavoritesEditorForm>(owner);
}

QString TFavoritesEditorForm::StartFolder()
{
    const QString appData = GetShellFolderPath(CSIDL_APPDATA);
    if (appData.isEmpty())
        return QString();
    return appData + QStringLiteral("/espanso/match");
}

void TFavoritesEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    UpdateButtons();
}

void TFavoritesEditorForm::setRows(const QStringList &rows)
{
    ListView1->clear();
    for (const QString &r : rows)
        AddRow(r);
    UpdateButtons();
}

QStringList TFavoritesEditorForm::rows() const
{
    QStringList out;
    for (int i = 0; i < ListView1->count(); ++i)
        out << ListView1->item(i)->text();
    return out;
}

void TFavoritesEditorForm::AddRow(const QString &text)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ListView1->addItem(item);
}

bool TFavoritesEditorForm::HasRow(const QString &text) const
{
    for (int i = 0; i < ListView1->count(); ++i) {
        if (CaseFold::equal(ListView1->item(i)->text(), text))
            return true;
    }
    return false;
}

int TFavoritesEditorForm::SelectedRow() const
{
    const QList<QListWidgetItem *> sel = ListView1->selectedItems();
    return sel.isEmpty() ? -1 : ListView1->row(sel.first());
}

void TFavoritesEditorForm::SelectRow(int row)
{
    if (row < 0 || row >= ListView1->count())
        return;
    QListWidgetItem *item = ListView1->item(row);
    ListView1->setCurrentItem(item);
    item->setSelected(true);
    ListView1->scrollToItem(item);
}

void TFavoritesEditorForm::UpdateButtons()
{
    const bool selected = SelectedRow() >= 0;
    for (QPushButton *b : {BtnEdit, BtnDel, BtnUp, BtnDn})
        b->setEnabled(selected);
}

void TFavoritesEditorForm::BtnAddFileClick()
{
    const QString file = Dialogs::openFile(QStringLiteral("Add Favorite file"), StartFolder(), FileFilter);
    if (file.isEmpty())
        return;
    const QString path = QDir::cleanPath(file);
    if (HasRow(path)) {
        Dialogs::messageBox(QStringLiteral("Error"), QStringLiteral("File is already a Favorite"), Dialogs::Kind::Error,
                            Dialogs::Buttons::Cancel);
        return;
    }
    AddRow(path);
    UpdateButtons();
}

void TFavoritesEditorForm::BtnAddFlrClick()
{
    const QString folder = Dialogs::selectFolder(FolderTitle, desktopFolder());
    if (folder.isEmpty())
        return;
    const QString path = cleanFolder(folder);
    if (HasRow(path)) {
        Dialogs::messageBox(QStringLiteral("Error"), QStringLiteral("Folder is already a Favorite"),
                            Dialogs::Kind::Error, Dialogs::Buttons::Cancel);
        return;
    }
    AddRow(path);
    UpdateButtons();
}

void TFavoritesEditorForm::BtnEditClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    QListWidgetItem *item = ListView1->item(row);
    const QFileInfo info(item->text());
    QString chosen;
    if (info.exists() && info.isFile())
        chosen = Dialogs::openFile(QStringLiteral("Select Favorite file"), StartFolder(), FileFilter);
    else if (info.exists() && info.isDir())
        chosen = Dialogs::selectFolder(FolderTitle, desktopFolder());
    else
        return; // neither a file nor a folder: the row stays as it is
    if (chosen.isEmpty())
        return;
    item->setText(QDir::cleanPath(chosen));
    UpdateButtons();
}

void TFavoritesEditorForm::BtnDelClick()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    delete ListView1->takeItem(row);
    if (ListView1->count() > 0)
        SelectRow(qMax(0, row - 1));
    else
        ListView1->clearSelection();
    UpdateButtons();
}

void TFavoritesEditorForm::MoveSelected(int delta)
{
    const int row = SelectedRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= ListView1->count())
        return;
    QListWidgetItem *item = ListView1->takeItem(row);
    ListView1->insertItem(target, item);
    SelectRow(target);
    UpdateButtons();
}

void TFavoritesEditorForm::BtnUpClick()
{
    MoveSelected(-1);
}

void TFavoritesEditorForm::BtnDnClick()
{
    MoveSelected(+1);
}

void TFavoritesEditorForm::BtnSortClick()
{
    QStringList texts = rows();
    const int row = SelectedRow();
    const QString selected = row >= 0 ? ListView1->item(row)->text() : QString();
    // Alphabetical with case ignored in every locale: the C locale's collation alone would put
    // every capital before every small letter.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(texts.begin(), texts.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    ListView1->clear();
    for (const QString &t : std::as_const(texts))
        AddRow(t);
    if (row >= 0)
        SelectRow(int(texts.indexOf(selected)));
    UpdateButtons();
}
