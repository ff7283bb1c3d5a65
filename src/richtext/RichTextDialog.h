#pragma once
// The frame every small modal dialog of the rich-text notes shares: the look
// (form colour, frame shapes), texts through Localize, F1 help, the OK and
// Cancel buttons, and the way a dialog is opened: created on first use into
// its global pointer, placed over the window that owns the command, shown
// modally with ModalActive held by the opener, released when it closes.
//
//   class TParagraphFrm : public TRichTextDialog {
//   public:
//       explicit TParagraphFrm(QWidget* parent = nullptr)
//           : TRichTextDialog(parent, TLookSlot::ParagraphFrm, 15)
//       { BindGlobal(ParagraphFrm, this); ...controls on contentPanel, AddButtonRow()...; FormCreate(); }
//       void Localize() override { TRichTextDialog::Localize(); ... }
//   protected:
//       void FormShow() override { ...fill from Editor... }
//       bool ApplyToEditor() override { ...change Editor as one undo step... }
//   };
//   bool ShowParagraphDialog(QTextEdit* editor, QWidget* owner)
//   { return ExecRichTextDialog(ParagraphFrm, editor, owner); }
#include "app/frame/GlobalPointer.h"
#include "app/frame/ModalActive.h"
#include "app/look/WindowLook.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPointer>
#include <QTextEdit>

#include <functional>

class QPushButton;
class QScrollArea;

class TRichTextDialog : public QDialog
{
    Q_OBJECT
public:
    // helpTopic: the context F1 opens; 0 for none.
    TRichTextDialog(QWidget* parent, TLookSlot lookSlot, int helpTopic);
    ~TRichTextDialog() override;

    // The editor the dialog works on: set by the opener before showing, not
    // owned. Cleared by Qt when the editor goes first.
    QPointer<QTextEdit> Editor;

    int HelpContext() const { return m_helpTopic; }

    // The window's fixed size: its design size, or what its texts need, or
    // the screen's where that is lower (the panel scrolls then).
    void SizeToScreen();

    // The form colour and the frame shapes' pen from the palette of the
    // current skin. Runs at creation and again after a skin change; a
    // visible dialog is recoloured, never resized.
    virtual void ApplyLook();
    // Texts from the language file with the English layout texts as defaults.
    // Dialogs add their own texts after calling this one.
    virtual void Localize();

    // The borderless panel that holds every control (scrolling on a screen
    // lower than the dialog); AddButtonRow puts OK and Cancel below it.
    QWidget* contentPanel = nullptr;
    // OK (default button, Enter) and Cancel (Esc); null until AddButtonRow.
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public Q_SLOTS:
    // OK: the dialog's action; the dialog closes when the action says so.
    void applyAndClose();
    // Cancel: close without touching the editor.
    void cancel();
    void done(int result) override;

protected:
    // Ties the dialog to its global pointer: set now, cleared when the dialog
    // closes (it is freed later, once its pending events are handled) or goes.
    template <class T>
    void BindGlobal(T*& pointer, T* self)
    {
        pointer = self;
        m_clearGlobal = [&pointer, self] {
            if (pointer == self) pointer = nullptr;
        };
    }
    // Call at the end of the derived constructor: ApplyLook, then Localize.
    void FormCreate();
    // The dialog's client size at design (100%, its 8-point font): the window
    // is never smaller, and larger where its texts need it.
    void SetDesignSize(int clientWidth, int clientHeight);
    // The dialog's own loading on every show (after the window is up).
    virtual void FormShow() {}
    // The dialog's action on OK. True closes the dialog as accepted; false
    // keeps it open (an invalid value was reported).
    virtual bool ApplyToEditor() { return true; }

    // The main layout of contentPanel (a vertical box the dialog fills).
    QVBoxLayout* PanelLayout() const { return m_panelLayout; }
    // Appends the right-aligned OK and Cancel row (a button box) below
    // contentPanel and returns the row, so a dialog may add buttons of its
    // own in front.
    QHBoxLayout* AddButtonRow();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_helpTopic;
    std::function<void()> m_clearGlobal;
    QVBoxLayout* m_panelLayout = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSize m_designSize;
    LookRegistration m_look;
};

enum class TDialogPlacement {
    CentredOverOwner, // the rule of the rich-text dialogs
    AtOwnerTopLeft,   // find and replace: its top-left on the owner's top-left
};

// Places a dialog over the window that holds owner (owner may be any widget of it).
void PlaceRichTextDialog(QWidget* dialog, QWidget* owner, TDialogPlacement placement);

// Opens a frame dialog for an editor: creates it into global when it does not
// exist (parented to the owner's window), sets its Editor, lets prepare adjust
// it, places it and shows it modally while ModalActive is held (taken only
// when free, given back only if taken). The dialog releases itself when it
// closes. True when it closed with OK.
template <class T, class Prepare>
bool ExecRichTextDialog(T*& global, QTextEdit* editor, QWidget* owner, Prepare&& prepare,
                        TDialogPlacement placement = TDialogPlacement::CentredOverOwner)
{
    GuardedModal modal;
    QWidget* ownerWindow = owner ? owner->window() : (editor ? editor->window() : nullptr);
    T* dialog = global ? global : new T(ownerWindow);
    dialog->Editor = editor;
    prepare(*dialog);
    dialog->ensurePolished();
    dialog->SizeToScreen();
    PlaceRichTextDialog(dialog, ownerWindow, placement);
    return dialog->exec() == QDialog::Accepted;
}

template <class T>
bool ExecRichTextDialog(T*& global, QTextEdit* editor, QWidget* owner)
{
    return ExecRichTextDialog(global, editor, owner, [](T&) {});
}
