#pragma once
// The bar customising window: the Toolbars page (show/hide bars, New,
// Rename, Delete, Reset), the Commands page (commands by category, added to
// or removed from a chosen bar, Begin a Group) and the Options page (large
// icons, tooltips, shortcut keys in tooltips, menu animations). The
// "Customize..." command of the bars' popup menu opens it (main window, entry
// editor, print document window) through RunToolbarCustomizing.
#include "platform/ui/ToolbarLayout.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

// Where the window's texts come from: (section, key, English text) gives the
// text to show. The program points it at its language file; without it every
// text is English.
using TToolbarTextSource = std::function<QString(const QString& section, const QString& key, const QString& english)>;
void SetToolbarTextSource(TToolbarTextSource source);
QString ToolbarText(const QString& section, const QString& key, const QString& english);

// The category a command is listed under on the Commands page (the action's
// "toolbarCategory" property; commands without one are listed under "Other").
void SetCommandCategory(QAction* action, const QString& category);
QString CommandCategory(const QAction* action);

// The Options page's choices, shared by every window's bars.
struct TToolbarOptions
{
    bool LargeIcons = false;
    bool ShowTooltips = true;
    bool ShortcutsInTooltips = true;
    int MenuAnimation = 0; // 0 (None), 1 Random, 2 Unfold, 3 Slide, 4 Fade
    friend bool operator==(const TToolbarOptions&, const TToolbarOptions&) = default;
};
TToolbarOptions ToolbarOptions();
void SetToolbarOptions(const TToolbarOptions& options);
// Applies the options to a bar (icon size, tooltips with or without shortcuts).
void ApplyToolbarOptions(QToolBar* bar);
// The tooltip a bar's button shows for an action under the options: none
// when tooltips are off, with the shortcut in brackets when asked for.
QString ToolbarTooltip(const QAction* action, const TToolbarOptions& options);

// Called when the window opens and when it closes (ModalActive and the like).
struct TToolbarCustomizingHooks
{
    std::function<void()> Shown;
    std::function<void()> Hidden;
};

class TToolbarCustomizeForm : public QDialog
{
    Q_OBJECT
public:
    TToolbarCustomizeForm(const TToolbarOwner& owner, const QList<QAction*>& commands, QWidget* parent = nullptr);

    // The bar the Commands page adds to and removes from.
    QToolBar* TargetBar() const;
    void SetTargetBar(QToolBar* bar);

private:
    void buildToolbarsPage();
    void buildCommandsPage();
    void buildOptionsPage();
    void fillToolbarList(QToolBar* select = nullptr);
    void fillTargetBars();
    void fillCommands();
    void fillBarItems(int select = -1);
    void updateButtons();
    QToolBar* selectedBar() const;
    QList<QToolBar*> listedBars() const;
    bool nameTaken(const QString& name, const QToolBar* except) const;
    // Asks for a bar's name: empty when cancelled.
    QString askName(const QString& start, const QToolBar* except);

    void newBar();
    void renameBar();
    void deleteBar();
    void resetBar();
    void addCommand();
    void removeCommand();
    void beginGroupToggled(bool on);
    void optionsChanged();

    TToolbarOwner m_owner;
    QList<QAction*> m_commands;
    QTabWidget* m_pages = nullptr;
    QListWidget* m_bars = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_reset = nullptr;
    QListWidget* m_categories = nullptr;
    QListWidget* m_commandList = nullptr;
    QLabel* m_description = nullptr;
    QComboBox* m_target = nullptr;
    QListWidget* m_barItems = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_remove = nullptr;
    QCheckBox* m_beginGroup = nullptr;
    QCheckBox* m_largeIcons = nullptr;
    QCheckBox* m_tooltips = nullptr;
    QCheckBox* m_shortcuts = nullptr;
    QComboBox* m_animation = nullptr;
    bool m_filling = false;
};

// Modal; returns the QDialog code. `commands` are the actions the Commands
// page offers.
int RunToolbarCustomizing(const TToolbarOwner& owner, const QList<QAction*>& commands, QWidget* parent = nullptr,
                          const TToolbarCustomizingHooks& hooks = {});
int RunToolbarCustomizing(QMainWindow& window, const QList<QAction*>& commands, QWidget* parent = nullptr);
