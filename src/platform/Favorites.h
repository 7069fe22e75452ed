// Favorites: the list of favourite files and folders, kept in a section of the program's ini
// file, shown as items of a menu, and edited through an organiser dialog.
//
// IniMenuStorage  reads and writes the list in one section of an ini file: the key
//                 "Favorites_Count" and one key "Favorite" + index (from 0) per entry.
// Favorites       holds the list in memory, loads and saves it through its storage and keeps
//                 one menu item per entry behind the fixed items of its menu; a click on such an
//                 item emits favoriteClicked(path).
// FavoritesEditor shows an organiser dialog (any dialog implementing IFavoritesDialog): fills it
//                 with the list before, and on OK takes over every row that is not empty.
#pragma once

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IniFile;
class QDialog;
class QWidget;

class IniMenuStorage
{
public:
    IniMenuStorage() = default;
    IniMenuStorage(const QString &fileName, const QString &section) : m_fileName(fileName), m_section(section) {}

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    QString fileName() const { return m_fileName; }
    void setSection(const QString &section) { m_section = section; }
    QString section() const { return m_section; }

    // The stored entries in order; empty entries are skipped. A missing file or section gives
    // an empty list.
    QStringList load() const;
    // Replaces the section by the entries (nothing is written for an empty list) and writes the
    // file back. False when the file could not be written (it is then left as it was), with
    // the reason in *error when given.
    bool save(const QStringList &entries, QString *error = nullptr) const;

    // The same on an ini object the caller writes back itself.
    static QStringList read(const IniFile &ini, const QString &section);
    static void write(IniFile &ini, const QString &section, const QStringList &entries);

private:
    QString m_fileName;
    QString m_section = QStringLiteral("Favorites");
};

class Favorites : public QObject
{
    Q_OBJECT
public:
    explicit Favorites(QObject *parent = nullptr);
    ~Favorites() override;

    IniMenuStorage &storage() { return m_storage; }
    const IniMenuStorage &storage() const { return m_storage; }

    // Loads the list from the storage (and rebuilds the menu).
    void load();
    // Writes the list through the storage (false, with the reason in *error, when it failed).
    bool save(QString *error = nullptr) const;

    QStringList items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    // Replaces the list (and rebuilds the menu).
    void setItems(const QStringList &items);
    // Removes a favourite that was not found: the only entry when there is just one, else the
    // last entry equal to path. False when nothing was removed.
    bool removeFavorite(const QString &path);

    // The menu that shows the list; the items it holds now stay in front of the favourites.
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }
    // The items of the favourites, in list order.
    QList<QAction *> favoriteActions() const;
    // Icons of folder and file items (the default is none).
    void setIcons(const QIcon &folderIcon, const QIcon &fileIcon);

signals:
    void favoriteClicked(const QString &path);
    void changed();

private:
    void rebuildMenu();
    void dropActions();

    IniMenuStorage m_storage;
    QStringList m_items;
    QPointer<QMenu> m_menu;
    QList<QPointer<QAction>> m_actions;
    QIcon m_folderIcon, m_fileIcon;
};

// What FavoritesEditor needs of its dialog.
class IFavoritesDialog
{
public:
    virtual ~IFavoritesDialog() = default;
    virtual QDialog *dialog() = 0;
    // Replaces the rows.
    virtual void setRows(const QStringList &rows) = 0;
    // The rows' texts in order (empty ones included).
    virtual QStringList rows() const = 0;
};

class FavoritesEditor : public QObject
{
    Q_OBJECT
public:
    using DialogFactory = std::function<std::unique_ptr<IFavoritesDialog>(QWidget *owner)>;

    FavoritesEditor(Favorites *favorites, DialogFactory factory, QObject *parent = nullptr);

    Favorites *favorites() const { return m_favorites; }

    // Shows the dialog modally, centred on owner. On OK the favourites become the rows that are
    // not blank, in row order; on Cancel nothing changes. True on OK.
    bool edit(QWidget *owner);

private:
    QPointer<Favorites> m_favorites;
    DialogFactory m_factory;
};
