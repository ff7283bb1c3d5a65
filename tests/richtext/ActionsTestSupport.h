#pragma once
// The fixture of the rich-text command tests: one action module, one window
// holding a note editor, the editor focused in the active window.
#include "platform/ui/MessageBox.h"
#include "richtext/NoteEditor.h"
#include "richtext/RichTextActions.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

class NoteEditorWithActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            MessageAnswerer quiet; // nothing to say at creation; a box would block
            module = std::make_unique<TRichTextActionsDM>();
        }
        // What an earlier test left in the settings does not count here.
        module->SearchSettings = TSearchSettings();
        module->PrintSettings = TPrintSettings();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        editor = new TNoteEditor(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(editor);
        layout->addWidget(other);
        window->resize(500, 400);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(module->FocusedEditor(), editor);
    }
    void TearDown() override
    {
        window.reset();
        module.reset();
    }

    QAction* A(const char* name)
    {
        QAction* a = module->Action(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    void Trigger(const char* name)
    {
        QAction* a = A(name);
        ASSERT_TRUE(a->isEnabled()) << name << " is disabled";
        a->trigger();
    }
    void SetText(const QString& text)
    {
        editor->setPlainText(text);
        editor->document()->clearUndoRedoStacks();
    }
    void Select(int from, int to)
    {
        QTextCursor c(editor->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
    }
    QTextCharFormat FormatAt(int position)
    {
        QTextCursor c(editor->document());
        c.setPosition(position + 1);
        return c.charFormat();
    }

    std::unique_ptr<TRichTextActionsDM> module;
    std::unique_ptr<QWidget> window;
    TNoteEditor* editor = nullptr;
    QLineEdit* other = nullptr;
};
