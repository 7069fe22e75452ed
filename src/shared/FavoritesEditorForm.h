// The favourites organiser: one row per favourite file or folder, with buttons to add, replace,
// delete, move and sort rows. The dialog only edits its rows; FavoritesEditor fills it before and
// takes the rows after OK.
#pragma once

#include "Favorites.h"

#include <QDialog>
#include <QStyledItemDelegate>

class QListWidget;
class QPushButton;

class TFavoritesEditorForm : public QDialog, public IFavoritesDialog
{
    Q_OBJECT
public:
    explicit TFavoritesEditorForm(QWidget *parent = nullptr);
    // Detaches the list's signals first: deleting the children resets the
    // list's model, which must not reach a half-destroyed form.
    ~TFavoritesEditorForm() override;

    // IFavoritesDialog
    QDialog *dialog() override { return this; }
    void setRows(const QStringList &rows) override;
    QStringList rows() const override;

    // The folder the file dialogs start in: Espanso's match folder under application data.
    static QString StartFolder();

    QListWidget *ListView1 = nullptr;
    QPushButton *BtnAddFile = nullptr, *BtnAddFlr = nullptr, *BtnEdit = nullptr, *BtnDel = nullptr,
                *BtnUp = nullptr, *BtnDn = nullptr, *BtnSort = nullptr, *BtnOK = nullptr,
                *BtnCancel = nullptr;

public slots:
    void BtnAddFileClick();
    void BtnAddFlrClick();
    void BtnEditClick();
    void BtnDelClick();
    void BtnUpClick();
    void BtnDnClick();
    void BtnSortClick();
    // Enables the row buttons exactly while a row is selected.
    void UpdateButtons();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool HasRow(const QString &text) const;
    void AddRow(const QString &text);
    void MoveSelected(int delta);
    int SelectedRow() const;
    void SelectRow(int row);
};

// Draws a favourite's path so that its name stays readable: a path too long for the row loses
// the middle of its folder, never the file or folder name at its end.
class TFavoriteRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The path as it fits width pixels of fm: whole when it fits; else its folder elided in the
    // middle before the last name; a name that alone is too wide keeps its end.
    static QString ElidedPath(const QString &path, const QFontMetrics &fm, int width);
    // The text the row at index shows in option's rectangle.
    QString DisplayedText(const QStyleOptionViewItem &option, const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The organiser as FavoritesEditor makes it.
std::unique_ptr<IFavoritesDialog> CreateFavoritesEditorForm(QWidget *owner);
