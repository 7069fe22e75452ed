#include "Favorites.h"

#include "FilePaths.h"
#include "IniFile.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

namespace {

const QString CountKey = QStringLiteral("Favorites_Count");

QString entryKey(int i)
{
    return QStringLiteral("Favorite%1").arg(i);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// IniMenuStorage

QStringList IniMenuStorage::read(const IniFile &ini, const QString &section)
{
    QStringList out;
    // A stored count is trusted only as far as the section holds keys, so a damaged count
    // cannot make the loop run long; every entry that is stored is read.
    const int count = qBound(0, ini.readInteger(section, CountKey, 0), int(ini.sectionKeys(section).size()));
    for (int i = 0; i < count; ++i) {
        const QString entry = ini.readString(section, entryKey(i));
        if (!entry.isEmpty())
            out << entry;
    }
    return out;
}

void IniMenuStorage::write(IniFile &ini, const QString &section, const QStringList &entries)
{
    ini.eraseSection(section);
    if (entries.isEmpty())
        return;
    ini.writeInteger(section, CountKey, int(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        ini.writeString(section, entryKey(i), entries.at(i));
}

QStringList IniMenuStorage::load() const
{
    if (m_fileName.isEmpty())
        return {};
    return read(IniFile(m_fileName), m_section);
}

bool IniMenuStorage::save(const QStringList &entries, QString *error) const
{
    if (m_fileName.isEmpty()) {
        if (error)
            *error = QStringLiteral("No settings file is set");
        return false;
    }
    IniFile ini(m_fileName);
    write(ini, m_section, entries);
    const bool ok = ini.updateFile();
    if (error)
        *error = ini.errorString();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Favorites

Favorites::Favorites(QObject *parent) : QObject(parent) {}

Favorites::~Favorites()
{
    for (const QPointer<QAction> &a : std::as_const(m_actions))
        delete a.data();
}

void Favorites::load()
{
    m_items = m_storage.load();
    rebuildMenu();
    emit changed();
}

bool Favorites::save(QString *error) const
{
    return m_storage.save(m_items, error);
}

void Favorites::setItems(const QStringList &items)
{
    m_items = items;
    rebuildMenu();
    emit changed();
}

bool Favorites::removeFavorite(const QString &path)
{
    if (m_items.isEmpty())
        return false;
    if (m_items.size() == 1) {
        m_items.clear();
    } else {
        const qsizetype at = m_items.lastIndexOf(path);
        if (at < 0)
            return false;
        m_items.removeAt(at);
    }
    rebuildMenu();
    emit changed();
    return true;
}

void Favorites::setMenu(QMenu *menu)
{
    dropActions();
    m_menu = menu;
    rebuildMenu();
}

QList<QAction *> Favorites::favoriteActions() const
{
    QList<QAction *> out;
    for (const QPointer<QAction> &a : m_actions) {
        if (a)
            out << a.data();
    }
    return out;
}

void Favorites::setIcons(const QIcon &folderIcon, const QIcon &fileIcon)
{
    m_folderIcon = folderIcon;
    m_fileIcon = fileIcon;
    rebuildMenu();
}

void Favorites::dropActions()
{
    // The old items go later: the list may change from the click handler of one of them.
    for (const QPointer<QAction> &a : std::as_const(m_actions)) {
        if (!a)
            continue;
        if (m_menu)
            m_menu->removeAction(a);
        a->setVisible(false);
        a->deleteLater();
    }
    m_actions.clear();
}

void Favorites::rebuildMenu()
{
    dropActions();
    if (!m_menu)
        return;
    for (int i = 0; i < m_items.size(); ++i) {
        const QString path = m_items.at(i);
        // A "&" of a file or folder name shows as itself, no mnemonic.
        auto *a = new QAction(FilePaths::toNative(path).replace(QLatin1Char('&'), QLatin1String("&&")), m_menu);
        a->setObjectName(QStringLiteral("emFavItem%1").arg(i));
        a->setData(path);
        a->setIcon(QFileInfo(path).isDir() ? m_folderIcon : m_fileIcon);
        // The path is taken when the item is made: a later change of the list does not move it.
        connect(a, &QAction::triggered, this, [this, path] { emit favoriteClicked(path); });
        m_menu->addAction(a);
        m_actions << a;
    }
}

// ---------------------------------------------------------------------------------------------
// FavoritesEditor

FavoritesEditor::FavoritesEditor(Favorites *favorites, DialogFactory factory, QObject *parent)
    : QObject(parent), m_favorites(favorites), m_factory(std::move(factory))
{
}

bool FavoritesEditor::edit(QWidget *owner)
{
    if (!m_favorites || !m_factory)
        return false;
    std::unique_ptr<IFavoritesDialog> form = m_factory(owner);
    if (!form || !form->dialog())
        return false;
    QDialog *dlg = form->dialog();
    form->setRows(m_favorites->items());
    dlg->adjustSize();
    if (owner && owner->isVisible()) {
        const QRect g = owner->frameGeometry();
        dlg->move(g.center() - QPoint(dlg->width() / 2, dlg->height() / 2));
    }
    if (dlg->exec() != QDialog::Accepted)
        return false;
    QStringList kept;
    for (const QString &row : form->rows()) {
        if (!row.trimmed().isEmpty())
            kept << row;
    }
    if (m_favorites)
        m_favorites->setItems(kept);
    return true;
}
