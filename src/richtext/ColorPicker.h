#pragma once
// The colour picker of the rich-text dialogs: a colour box whose drop-down is
// a menu hosting the program-wide 48-colour panel, then one check button
// ("Automatic" for colours whose default is the window text colour, "None"
// for colours that may be empty) and "More Colors...".
//
// The box shows its colour as a swatch; clNone shows no colour. A dialog that
// reads several paragraphs may flag the box as mixed (its Tag): any choice
// the user makes clears the flag. Colours set from code emit nothing.
#include "platform/core/TColor.h"

#include <QPushButton>

class QAction;
class QMenu;
class TPopupPanelAction;

enum class TColorMenuKind {
    FontColor,      // check button "Automatic" = clWindowText
    HighlightColor, // check button "None" = clNone
};

class TRichTextColorBox : public QPushButton
{
    Q_OBJECT
public:
    TRichTextColorBox(TColorMenuKind kind, QWidget* parent = nullptr);
    ~TRichTextColorBox() override;

    TColorMenuKind Kind() const { return m_kind; }
    // The chosen colour (clWindowText, clNone or an RGB colour).
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    // The mixed flag: the selected paragraphs differ in this colour.
    bool Mixed() const { return m_mixed; }
    void SetMixed(bool mixed) { m_mixed = mixed; }

    // Texts from the language file ("Automatic", "None", "More Colors...").
    void Localize();

    // The colour menu and its items (panel, check button, More Colors).
    QMenu* ColorMenu() const { return m_menu; }
    TPopupPanelAction* PanelAction() const { return m_panel; }
    QAction* CheckAction() const { return m_check; }
    QAction* MoreColorsAction() const { return m_more; }

public Q_SLOTS:
    // What opening the box does: the menu pops up under the box's lower-left
    // corner, prepared for this box (the shared panel frames its colour).
    void OpenColorMenu();
    // The menu's items.
    void chooseCellColor(TColor color);
    void chooseAutomaticOrNone();
    void chooseMoreColors();

Q_SIGNALS:
    // The user chose a colour (also the same one again).
    void ColorChosen(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void prepareMenu();
    void choose(TColor color);

    TColorMenuKind m_kind;
    TColor m_color;
    bool m_mixed = false;
    QMenu* m_menu = nullptr;
    TPopupPanelAction* m_panel = nullptr;
    QAction* m_check = nullptr;
    QAction* m_more = nullptr;
};
