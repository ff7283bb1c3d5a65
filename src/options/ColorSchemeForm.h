#pragma once
// The colour scheme dialog: one of the skins, or the native colours (only in
// the standard interface style). Every choice shows at once everywhere; OK
// keeps and saves it, Cancel puts back the look of the opening. The main
// window's Color Scheme command opens it (ShowColorSchemeDialog).
#include "app/frame/GlobalPointer.h"
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

// What the dialog needs of the main window, which sits above this library.
struct TColorSchemeHost
{
    // Applies the controller's look everywhere; saves the main window's
    // settings when asked.
    std::function<void(bool save)> SetWindowColor;
    // The standard interface style is chosen (native colours are offered then).
    std::function<bool()> StandardStyle;
};

class TColorSchemeFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TColorSchemeFrm(TColorSchemeHost host, QWidget* parent = nullptr); // runs FormCreate
    ~TColorSchemeFrm() override;

    QString InitialSkinName;
    bool InitialNativeColors = false;
    bool SaveOnClose = false;

    void LoadColorSchemes();
    void ApplyColorScheme(bool native, const QString& skinName);
    void Localize();
    void ApplyLook();

    QLabel* palettePicture = nullptr;
    QLabel* explanationLabel = nullptr;
    QRadioButton* skinRadio = nullptr; // a skin from skinCombo
    QComboBox* skinCombo = nullptr;
    QRadioButton* nativeColorsRadio = nullptr;
    QFrame* buttonsLine = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    // OK: the chosen look is kept and saved.
    void acceptScheme();
    // Either radio: the chosen look shows everywhere at once.
    void applyChosenScheme();
    // Another skin in the list: it is chosen and shown.
    void chooseSkin();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormClose();
    void fitSize();
    TGlobalPointer<TColorSchemeFrm> m_global;
    TColorSchemeHost m_host;
    WindowModal m_modal; // held from showing to closing
    bool m_closed = false;
    LookRegistration m_look{TLookSlot::ColorSchemeFrm, [this] { ApplyLook(); }};
};

extern TColorSchemeFrm* ColorSchemeFrm;

// The main window's Color Scheme command.
void ShowColorSchemeDialog(QWidget* centreOver, TColorSchemeHost host);
