#pragma once
// The colour scheme dialog: one of the skins, or the native colours (only in
// the standard interface style). Every choice shows at once everywhere; OK
// keeps and saves it, Cancel puts back the look of the opening.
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

    QLabel* Image1 = nullptr;
    QLabel* cxLabel1 = nullptr;
    QRadioButton* cxRadioButton1 = nullptr; // a skin
    QComboBox* cxComboBox1 = nullptr;
    QRadioButton* cxRadioButton2 = nullptr; // native colours
    QFrame* Shape3 = nullptr;
    QPushButton* cxButton1 = nullptr; // OK
    QPushButton* cxButton2 = nullptr; // Cancel

public Q_SLOTS:
    void cxButton1Click();
    void cxRadioButton1Click();
    void cxComboBox1PropertiesChange();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormClose();
    TGlobalPointer<TColorSchemeFrm> m_global;
    TColorSchemeHost m_host;
    WindowModal m_modal; // held from showing to closing
    bool m_closed = false;
    LookRegistration m_look{TLookSlot::ColorSchemeFrm, [this] { ApplyLook(); }};
};

extern TColorSchemeFrm* ColorSchemeFrm;

// The main window's Color Scheme command.
void ShowColorSchemeDialog(QWidget* centreOver, TColorSchemeHost host);
