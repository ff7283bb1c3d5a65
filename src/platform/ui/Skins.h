#pragma once
// The program's skins: a fixed list of named colour sets, each offering the
// few skin elements the program paints itself (caption bars, buttons, tab
// headers, form frames, menu separators ...) plus colour properties grouped
// the way the look routines ask for them ("Editors", "Docking") and the
// skin's own colours ("ContentColor").
//
//   const TdxSkin* skin = FindSkin("iMaginary");
//   if (const TdxSkinGroup* g = skin ? skin->GetGroupByName("Editors") : nullptr)
//       if (auto c = g->GetPropertyByName("BackgroundColor")) ...
//
// Names compare exactly (case-sensitive), as the stored settings spell them.
#include "platform/core/TColor.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

enum TdxSkinElementState { esNormal = 0, esHot = 1, esPressed = 2, esDisabled = 3, esActive = 4 };

// The colours one skin is made of: one row of the skin table.
struct SkinColors
{
    TColor Content;        // window colour ("ContentColor")
    TColor Editor;         // editor background
    TColor EditorDisabled; // disabled editor background, pale bands
    TColor BevelDark;      // dark bevel line, element borders ("BevelShapeColor1")
    TColor BevelLight;     // light bevel line ("BevelShapeColor2"); may be clNone or clDefault
    TColor Text;           // editor and calendar text
    TColor FocusBorder;    // border of a focused edit
    TColor Tick;           // track bar ticks, quiet lines
    TColor CaptionLight;   // caption gradient, top
    TColor CaptionDark;    // caption gradient, bottom
    TColor CaptionText;
    TColor Accent;         // hot elements
    TColor AccentDark;     // pressed elements
    TColor TabText;
    TColor TabTextActive;
};

// How an element paints itself; each has its own painter (SkinPainter.cpp).
enum class SkinElementKind {
    Button,        // raised button face: "Common"/"Button", "Editors"/"EditorButton"
    Caption,       // caption strip: "NavPane"/"Caption"
    TabHeader,     // "Docking"/"TabHeader"
    FormCaption,   // "Form"/"FormCaption"
    FormFrameLeft, // "Form"/"FormFrameLeft"
    FormFrameRight,
    FormFrameBottom,
    CloseButton,   // "Form"/"SmallFormButtonClose"
    Separator,     // "Bars"/"PopupMenuSeparator"
    GroupHeader,   // "Ribbon"/"DropDownGalleryGroupHeader"
};

class TdxSkinElement
{
public:
    TdxSkinElement(QString name, SkinElementKind kind, const SkinColors& colors, TColor textColor,
                   QSize size);

    const QString& Name() const { return m_name; }
    SkinElementKind Kind() const { return m_kind; }
    // The colour of texts drawn over this element.
    TColor TextColor() const { return m_textColor; }
    // The element's natural size; 0 in a direction where it stretches.
    QSize Size() const { return m_size; }

    // Paints the element into r. The image index is accepted for the callers'
    // sake; every element has a single image.
    void Draw(QPainter& canvas, const QRect& r, int imageIndex = 0,
              TdxSkinElementState state = esNormal) const;

private:
    QString m_name;
    SkinElementKind m_kind;
    SkinColors m_colors;
    TColor m_textColor;
    QSize m_size;
};

class TdxSkinGroup
{
public:
    explicit TdxSkinGroup(QString name) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }
    std::optional<TColor> GetPropertyByName(const QString& name) const;
    const TdxSkinElement* GetElementByName(const QString& name) const;

    void AddProperty(const QString& name, TColor value);
    void AddElement(TdxSkinElement element);

private:
    QString m_name;
    QList<QPair<QString, TColor>> m_properties;
    std::vector<TdxSkinElement> m_elements;
};

class TdxSkin
{
public:
    explicit TdxSkin(QString name) : m_name(std::move(name)) {}

    const QString& Name() const { return m_name; }
    std::optional<TColor> GetColorByName(const QString& name) const;
    const TdxSkinGroup* GetGroupByName(const QString& name) const;

    void AddColor(const QString& name, TColor value);
    TdxSkinGroup& AddGroup(const QString& name);

private:
    QString m_name;
    QList<QPair<QString, TColor>> m_colors;
    std::vector<std::unique_ptr<TdxSkinGroup>> m_groups;
};

// The program's default skin.
inline const QString DefaultSkinName = QStringLiteral("iMaginary");
// The skin whose elements the program paints while native colours are on.
inline const QString NativePaintingSkinName = QStringLiteral("Office2007Silver");

// The built-in skin names in their fixed order, followed by any skin added
// with RegisterSkin.
QStringList SkinNames();
// The skin of that name, or null when no skin bears it.
const TdxSkin* FindSkin(const QString& name);
// The name itself when a skin bears it, else the default skin's name.
QString SkinNameOrDefault(const QString& name);

// A complete skin built from a colour row, as the built-in skins are.
std::unique_ptr<TdxSkin> BuildSkin(const QString& name, const SkinColors& colors);

// Adds a skin after the built-in ones, replacing an added skin of the same
// name (tests use it for skins that lack parts); built-in skins stay.
void RegisterSkin(std::shared_ptr<const TdxSkin> skin);
void UnregisterSkin(const QString& name);
