// Every catalogue row that names a control is bound here to that control:
// the control edits the row's field directly, and ToControls puts the field
// back on the control. One walk over the catalogue, by the row's kind, so an
// option is never bound twice or by hand.
#include "options/OptionsForm.h"

#include "options/OptionCatalogue.h"
#include "options/OptionsPreviewPanel.h"
#include "options/OptionsWidgets.h"
#include "platform/ui/ColorPopup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <list>

namespace {

QStringList controlNames(const TOptionRow& row)
{
    QStringList names;
    for (const QString& n : QString::fromLatin1(row.Control).split(QLatin1Char(',')))
        if (!n.trimmed().isEmpty()) names << n.trimmed();
    return names;
}

void setCheck(QAbstractButton* box, bool on)
{
    if (box && box->isChecked() != on) box->setChecked(on);
}

void setSpin(QSpinBox* box, const TSpinValue& value)
{
    if (!box) return;
    box->setRange(value.MinValue(), value.MaxValue());
    if (box->value() != value.Value()) box->setValue(value.Value());
}

void setText(QLineEdit* edit, const QString& text)
{
    if (edit && edit->text() != text) edit->setText(text);
}

} // namespace

void TOptionsFrm::BindControls()
{
    TOptionValues& v = Values;
    for (const TOptionRow& row : OptionCatalogue()) {
        const QStringList names = controlNames(row);
        if (names.isEmpty()) continue;
        const QString first = names.first();
        std::function<void()> toControls;
        std::visit(
            Overloaded{
                [&](const TYesNoOption& o) {
                    if (names.size() == 2) { // the monitor choice: first radio is "yes"
                        auto* yes = Control<QRadioButton>(names[0]);
                        auto* no = Control<QRadioButton>(names[1]);
                        connect(yes, &QRadioButton::toggled, this, [this, &v, o, first](bool on) {
                            v.*o.Field = on;
                            ControlChanged(first);
                        });
                        toControls = [&v, o, yes, no] { setCheck(v.*o.Field ? yes : no, true); };
                        return;
                    }
                    auto* box = Control<QCheckBox>(first);
                    connect(box, &QCheckBox::toggled, this, [this, &v, o, first](bool on) {
                        v.*o.Field = on;
                        ControlChanged(first);
                    });
                    toControls = [&v, o, box] { setCheck(box, v.*o.Field); };
                },
                [&](const TNumberOption& o) {
                    auto* box = Control<QSpinBox>(first);
                    connect(box, &QSpinBox::valueChanged, this, [this, &v, o, first](int value) {
                        v.*o.Field = value;
                        ControlChanged(first);
                    });
                    toControls = [&v, o, box] { setSpin(box, v.*o.Field); };
                },
                [&](const TListOption& o) {
                    auto* box = Control<QComboBox>(first);
                    connect(box, &QComboBox::currentIndexChanged, this, [this, &v, o, first](int index) {
                        // A list whose items are rebuilt passes through "no
                        // selection"; that is no choice of the user's.
                        if (index < 0) return;
                        v.*o.Field = index;
                        ControlChanged(first);
                    });
                    toControls = [&v, o, box] {
                        if (box->currentIndex() != int(v.*o.Field)) box->setCurrentIndex(v.*o.Field);
                    };
                },
                [&](const TTextOption& o) {
                    auto* edit = Control<QLineEdit>(first);
                    // The picture and folder boxes react once a typed path is
                    // confirmed (the box is left), not at every keystroke; their
                    // pickers report a chosen path themselves.
                    const bool onConfirm = first == QLatin1String("cxButtonEdit1") ||
                                           first == QLatin1String("cxButtonEdit2") ||
                                           first == QLatin1String("cxButtonEdit3");
                    connect(edit, &QLineEdit::textChanged, this, [this, &v, o, first, onConfirm](const QString& text) {
                        v.*o.Field = text;
                        if (!onConfirm) ControlChanged(first);
                    });
                    if (onConfirm)
                        connect(edit, &QLineEdit::editingFinished, this, [this, edit, first] {
                            if (!edit->isModified()) return;
                            edit->setModified(false);
                            ControlChanged(first);
                        });
                    toControls = [&v, o, edit] { setText(edit, v.*o.Field); };
                },
                [&](const TColourOption& o) {
                    auto* box = Control<TColorBox>(first);
                    connect(box, &TColorBox::ColorChosen, this, [this, &v, o, first](TColor colour) {
                        v.*o.Field = colour;
                        ControlChanged(first);
                    });
                    toControls = [&v, o, box] { box->SetColor(v.*o.Field); };
                },
                [&](const TChoiceOption& o) {
                    QList<QRadioButton*> radios;
                    for (const QString& n : names) radios << Control<QRadioButton>(n);
                    for (int i = 0; i < radios.size(); ++i)
                        connect(radios[i], &QRadioButton::toggled, this, [this, &v, o, i, n = names[i]](bool on) {
                            if (!on) return;
                            v.*o.Field = i;
                            ControlChanged(n);
                        });
                    toControls = [&v, o, radios] {
                        const int i = v.*o.Field;
                        if (i >= 0 && i < radios.size()) setCheck(radios[i], true);
                    };
                },
                [&](const TFontOption& o) {
                    auto* edit = Control<QLineEdit>(first);
                    toControls = [&v, o, edit] {
                        const TFont& font = v.*o.Field;
                        setText(edit, TOptionValues::FontBoxText(font));
                        // The box shows the font's name, style and colour at the dialog's size.
                        QFont shown = font.ToQFont();
                        shown.setPointSizeF(edit->parentWidget()->font().pointSizeF());
                        edit->setFont(shown);
                        QPalette palette = edit->palette();
                        palette.setColor(QPalette::Text, ToQColor(font.Color));
                        edit->setPalette(palette);
                    };
                },
                [&](const TDesktopFontOption& o) {
                    auto* name = Control<QFontComboBox>(names.value(0));
                    auto* size = Control<QComboBox>(names.value(1));
                    auto* colour = Control<TColorBox>(names.value(2));
                    auto* bold = Control<QCheckBox>(names.value(3));
                    auto* italic = Control<QCheckBox>(names.value(4));
                    auto* underline = Control<QCheckBox>(names.value(5));
                    size->addItems(TOptionValues::FontSizeItems());
                    connect(name, &QFontComboBox::currentFontChanged, this, [this, &v, o, n = names[0]](const QFont& f) {
                        (v.*o.Field).Name = f.family();
                        ControlChanged(n);
                    });
                    connect(size, &QComboBox::currentTextChanged, this, [this, &v, o, n = names[1]](const QString& t) {
                        (v.*o.Field).SizeText = t;
                        ControlChanged(n);
                    });
                    connect(colour, &TColorBox::ColorChosen, this, [this, &v, o, n = names[2]](TColor c) {
                        (v.*o.Field).Color = c;
                        ControlChanged(n);
                    });
                    const std::pair<QCheckBox*, bool TDesktopFontBoxes::*> styles[] = {
                        {bold, &TDesktopFontBoxes::Bold},
                        {italic, &TDesktopFontBoxes::Italic},
                        {underline, &TDesktopFontBoxes::Underline}};
                    for (const auto& [box, member] : styles)
                        connect(box, &QCheckBox::toggled, this,
                                [this, &v, o, field = member, n = box->objectName()](bool on) {
                                    (v.*o.Field).*field = on;
                                    ControlChanged(n);
                                });
                    toControls = [&v, o, name, size, colour, bold, italic, underline] {
                        const TDesktopFontBoxes& f = v.*o.Field;
                        // Setting the name box must not rename the stored font to
                        // the family this system substitutes for it.
                        {
                            const QSignalBlocker block(name);
                            name->setCurrentFont(QFont(f.Name));
                            name->setEditText(f.Name);
                        }
                        const int at = size->findText(f.SizeText);
                        if (at >= 0)
                            size->setCurrentIndex(at);
                        else
                            size->setCurrentText(f.SizeText);
                        colour->SetColor(f.Color);
                        setCheck(bold, f.Bold);
                        setCheck(italic, f.Italic);
                        setCheck(underline, f.Underline);
                    };
                },
                [&](const TWorkDaysOption&) {
                    QList<QCheckBox*> boxes;
                    for (const QString& n : names) boxes << Control<QCheckBox>(n);
                    for (int i = 0; i < boxes.size(); ++i)
                        connect(boxes[i], &QCheckBox::toggled, this, [this, &v, i, n = names[i]](bool on) {
                            v.WorkDayBoxes[size_t(i)] = on;
                            ControlChanged(n);
                        });
                    toControls = [&v, boxes] {
                        for (int i = 0; i < boxes.size(); ++i) setCheck(boxes[i], v.WorkDayBoxes[size_t(i)]);
                    };
                },
                [&](const TAreaOption&) {
                    // The four sides share the area box; the first row refreshes it.
                    if (row.Field != QLatin1String("CalendarAreaPB.Left")) return;
                    toControls = [this] { m_preview->CalendarAreaPB->SyncFromValues(); };
                },
                [&](const auto&) {},
            },
            row.Kind);
        if (toControls) m_bindings.push_back({&row, std::move(toControls)});
    }
}

void TOptionsFrm::RefreshControls()
{
    const bool was = Values.UpdatingControls;
    Values.UpdatingControls = true;
    // The unit's limits first, so the period finds its range.
    SetRotationLimits();
    // The controls take the fields' values without echoing them back: a box
    // that clamps or rebuilds on the way must not rewrite its field. The
    // enabling rules are run by the callers afterwards.
    for (const TBinding& binding : m_bindings) {
        std::list<QSignalBlocker> blockers;
        for (const QString& name : controlNames(*binding.Row))
            if (QObject* control = findChild<QObject*>(name)) blockers.emplace_back(control);
        binding.ToControls();
    }
    Values.UpdatingControls = was;
}
