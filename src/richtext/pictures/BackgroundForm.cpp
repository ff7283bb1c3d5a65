/*
 * Lets the user set a note's background colour, picture, picture position and padding on a preview
 * document, and writes them to the note only when the dialog is applied. FormShow calls
 * LoadPreview, which copies the settings from the editor's document into the preview and the
 * controls; from then on the handlers change the preview alone. ApplyToEditor carries the result
 * back as one undo step. The preview document holds colour, picture and margins, but the chosen
 * position is kept in notePreview->Position, with -1 for none, because a position can exist
 * without a picture. UpdatingSpins marks the time in which the code itself fills the padding
 * boxes.
 */
#include "richtext/pictures/BackgroundForm.h"

#include "app/frame/StandardException.h"
#include "app/helpers/DialogRows.h"
#include "app/language/LocalizationFunctions.h"
#include "app/language/RowTexts.h"
#include "platform/notes/NoteDocument.h"
#include "platform/notes/NotePainter.h"
#include "platform/ui/FileDialogs.h"
#include "richtext/ColorPicker.h"
#include "richtext/pictures/ChoiceTiles.h"

#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextFrame>

#include <stdexcept>

TBackgroundFrm* BackgroundFrm = nullptr;

namespace {

// Ties a position to its tooltip. The order in the table decides the cell in the dialog, and
// Localize finds the tooltip by the same index, so the constructor must add the tiles in table
// order. Its loop counts to 8 and has to follow if an entry is added.
struct Tile
{
    NoteBackgroundPosition position;
    // Looked up as a key in the "Options" section of the language texts, so rewording it changes
    // the lookup and not just the English text.
    const char* hint;
};

// Top row, then bottom row.
constexpr Tile TileTable[] = {
    {NoteBackgroundPosition::Tiles, "Tiles"},
    {NoteBackgroundPosition::Stretched, "Stretched"},
    {NoteBackgroundPosition::Center, "Center"},
    {NoteBackgroundPosition::FixedTiles, "Fixed Tiles"},
    {NoteBackgroundPosition::TopLeft, "Top Left"},
    {NoteBackgroundPosition::TopRight, "Top Right"},
    {NoteBackgroundPosition::BottomLeft, "Bottom Left"},
    {NoteBackgroundPosition::BottomRight, "Bottom Right"},
};

// A 50 x 50 drawing of a page with the picture (small squares) in a position.
QImage PositionPicture(NoteBackgroundPosition position)
{
    QImage image(50, 50, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the area around the page must be filled too.
    image.fill(Qt::white);
    QPainter p(&image);
    // Covers the pixels 8 to 41 both ways, as QRect's right() and bottom() are the last pixels
    // inside.
    const QRect page(8, 8, 34, 34);
    p.fillRect(page, QColor(0xF4, 0xF4, 0xF4));
    p.setPen(QColor(0x90, 0x90, 0x90));
    // A one-pixel pen draws one pixel further right and down than the rectangle's size, so it is
    // made one smaller to keep the outline on the page's edge.
    p.drawRect(page.adjusted(0, 0, -1, -1));
    const QColor picture(0x4A, 0x7E, 0xBB);
    const QSize small(10, 10);
    auto square = [&](QPoint topLeft) { p.fillRect(QRect(topLeft, small), picture); };
    switch (position) {
    case NoteBackgroundPosition::Tiles:
    case NoteBackgroundPosition::FixedTiles:
        // With top() 8 and bottom() 41, y takes 10, 21 and 32, and x does the same: nine squares
        // of 10 pixels with a gap of one pixel between them.
        for (int y = page.top() + 2; y < page.bottom() - 6; y += 11)
            for (int x = page.left() + 2; x < page.right() - 6; x += 11) square({x, y});
        // Both tiled positions share the squares; a white line across the page at y = 24, through
        // the middle row, tells the fixed one apart.
        if (position == NoteBackgroundPosition::FixedTiles) {
            p.setPen(Qt::white);
            p.drawLine(page.left() + 1, page.center().y(), page.right() - 1, page.center().y());
        }
        break;
    case NoteBackgroundPosition::Stretched: p.fillRect(page.adjusted(2, 2, -2, -2), picture); break;
    // center() rounds down to 24, so the square starts at 20 and ends at 29, which leaves 12
    // pixels of the page on each side.
    case NoteBackgroundPosition::Center: square(page.center() - QPoint(4, 4)); break;
    case NoteBackgroundPosition::TopLeft: square(page.topLeft() + QPoint(2, 2)); break;
    // Starts at 41 - 11 = 30 and ends at 39, leaving two pixels to the page's edge as the offset
    // of 2 does on the left.
    case NoteBackgroundPosition::TopRight: square({page.right() - 11, page.top() + 2}); break;
    case NoteBackgroundPosition::BottomLeft: square({page.left() + 2, page.bottom() - 11}); break;
    case NoteBackgroundPosition::BottomRight: square({page.right() - 11, page.bottom() - 11}); break;
    }
    return image;
}

// The range is set before any signal is connected. QSpinBox clamps to it, so a margin above 100
// shows as 100.
QSpinBox* paddingSpin(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, 100);
    box->setMinimumWidth(54);
    return box;
}

// Asks for the presence of the property, so a stored value of 0 still counts as a chosen position.
bool HasPosition(const QTextDocument& doc) { return doc.rootFrame()->frameFormat().hasProperty(NoteProp::BackgroundPosition); }

} // namespace

// --- preview ---------------------------------------------------------------

TBackgroundPreview::TBackgroundPreview(QWidget* parent) : QWidget(parent)
{
    // Owned by the widget through the parent argument.
    Document = new TNoteDocument(this);
    setFixedSize(273, 316);
}

void TBackgroundPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Document->setTextWidth(width());
}

void TBackgroundPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Shows wherever the note paints nothing of its own, for example after the colour has been set
    // to none.
    painter.fillRect(rect(), palette().color(QPalette::Base));
    // Set again before painting, so that the lines wrap at the widget's present width whatever was
    // done to the document since the last resize.
    Document->setTextWidth(width());
    PaintNote(painter, *Document, QRectF(rect()));
}

// --- dialog ----------------------------------------------------------------

TBackgroundFrm::TBackgroundFrm(QWidget* parent) : TRichTextDialog(parent, TLookSlot::BackgroundFrm, 15)
{
    BindGlobal(BackgroundFrm, this);
    setObjectName(QStringLiteral("BackgroundFrm"));
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;

    backgroundGroup = new QGroupBox(contentPanel);
    auto* background = new QVBoxLayout(backgroundGroup);
    auto* colorRow = new QHBoxLayout;
    backgroundColorLabel = new QLabel(backgroundGroup);
    backgroundColorCombo = new TRichTextColorBox(TColorMenuKind::HighlightColor, backgroundGroup);
    backgroundColorCombo->setMinimumWidth(116);
    backgroundColorLabel->setBuddy(backgroundColorCombo);
    colorRow->addWidget(backgroundColorLabel);
    colorRow->addWidget(backgroundColorCombo);
    background->addLayout(colorRow);
    auto* line = new QFrame(backgroundGroup);
    line->setFrameShape(QFrame::HLine);
    background->addWidget(line);
    picturePositionLabel = new QLabel(backgroundGroup);
    background->addWidget(picturePositionLabel);
    auto* tileGrid = new QGridLayout;
    Tiles = new TChoiceTiles(this);
    // Each tile carries its position as an int, which is what choosePicturePosition casts back.
    // Four tiles make a row: entry 5, "Top Right", lands in row 1, column 1.
    for (int i = 0; i < 8; ++i) {
        auto* outline = new QFrame(backgroundGroup);
        outline->setFrameShape(QFrame::Box);
        auto* inner = new QVBoxLayout(outline);
        inner->setContentsMargins(1, 1, 1, 1);
        auto* tile = new TChoiceTile(PositionPicture(TileTable[i].position), int(TileTable[i].position), outline);
        inner->addWidget(tile);
        Tiles->Add(tile);
        tileGrid->addWidget(outline, i / 4, i % 4);
    }
    background->addLayout(tileGrid);
    auto* pictureRow = new QHBoxLayout;
    OpenButton = new QPushButton(backgroundGroup);
    SaveButton = new QPushButton(backgroundGroup);
    ClearButton = new QPushButton(backgroundGroup);
    for (QPushButton* b : {OpenButton, SaveButton, ClearButton}) {
        b->setMinimumSize(80, 25);
        // In a dialog, a push button with autoDefault on can take the Enter key when it has the
        // focus; these three should not.
        b->setAutoDefault(false);
        pictureRow->addWidget(b);
    }
    background->addLayout(pictureRow);
    left->addWidget(backgroundGroup);

    paddingGroup = new QGroupBox(contentPanel);
    auto* padding = new QGridLayout(paddingGroup);
    topPaddingLabel = new QLabel(paddingGroup);
    bottomPaddingLabel = new QLabel(paddingGroup);
    leftPaddingLabel = new QLabel(paddingGroup);
    rightPaddingLabel = new QLabel(paddingGroup);
    topPaddingSpin = paddingSpin(paddingGroup);
    bottomPaddingSpin = paddingSpin(paddingGroup);
    leftPaddingSpin = paddingSpin(paddingGroup);
    rightPaddingSpin = paddingSpin(paddingGroup);
    AddGridRows(padding, {{topPaddingLabel, topPaddingSpin, leftPaddingLabel, leftPaddingSpin},
                          {bottomPaddingLabel, bottomPaddingSpin, rightPaddingLabel, rightPaddingSpin}});
    // Qt's default tab order follows the order of creation, which is top, bottom, left, right here
    // and does not match the rows of the grid.
    SetTabChain({topPaddingSpin, leftPaddingSpin, bottomPaddingSpin, rightPaddingSpin}); // row by row
    left->addWidget(paddingGroup);
    left->addStretch();
    columns->addLayout(left);

    auto* previewOutline = new QFrame(contentPanel);
    previewOutline->setFrameShape(QFrame::Box);
    auto* previewLayout = new QVBoxLayout(previewOutline);
    previewLayout->setContentsMargins(1, 1, 1, 1);
    notePreview = new TBackgroundPreview(previewOutline);
    previewLayout->addWidget(notePreview);
    columns->addWidget(previewOutline, 0, Qt::AlignTop);
    PanelLayout()->addLayout(columns);
    AddButtonRow();

    connect(Tiles, &TChoiceTiles::Chosen, this, &TBackgroundFrm::choosePicturePosition);
    connect(backgroundColorCombo, &TRichTextColorBox::ColorChosen, this, &TBackgroundFrm::chooseBackgroundColor);
    connect(OpenButton, &QPushButton::clicked, this, &TBackgroundFrm::openPicture);
    connect(SaveButton, &QPushButton::clicked, this, &TBackgroundFrm::savePicture);
    connect(ClearButton, &QPushButton::clicked, this, &TBackgroundFrm::clearPicture);
    // The four boxes share one slot, which takes no value and reads all of them again.
    for (QSpinBox* box : {topPaddingSpin, bottomPaddingSpin, leftPaddingSpin, rightPaddingSpin})
        connect(box, &QSpinBox::valueChanged, this, &TBackgroundFrm::applyPadding);
    Tiles->DrawFrames();
    // Reads the preview document, so it can only run once notePreview exists.
    UpdatePictureButtons();
    SetDesignSize(562, 367);
    // Comes last, when the controls that Localize dereferences have all been created.
    FormCreate();
}

TBackgroundFrm::~TBackgroundFrm() = default;

void TBackgroundFrm::Localize()
{
    TRichTextDialog::Localize();
    setWindowTitle(LanguageText("Text Editor Toolbars", "Background"));
    OpenButton->setText(LanguageText("Buttons", "Open"));
    SaveButton->setText(LanguageText("Text Editor Toolbars", "Save"));
    ClearButton->setText(LanguageText("Buttons", "Clear"));
    backgroundGroup->setTitle(LanguageText("Text Editor Toolbars", "Background"));
    backgroundColorLabel->setText(EnsureColon(LanguageText("Options", "Background Color")));
    picturePositionLabel->setText(EnsureColon(LanguageText("Text Editor Miscellaneous", "Picture Position")));
    // Index i names the same position in both lists because the constructor added the tiles in the
    // order of TileTable.
    for (int i = 0; i < Tiles->Tiles().size(); ++i) Tiles->Tiles()[i]->setToolTip(LanguageText("Options", TileTable[i].hint));
    paddingGroup->setTitle(LanguageText("Options", "Padding"));
    topPaddingLabel->setText(EnsureColon(LanguageText("Options", "Top")));
    bottomPaddingLabel->setText(EnsureColon(LanguageText("Options", "Bottom")));
    leftPaddingLabel->setText(EnsureColon(LanguageText("Options", "Left")));
    rightPaddingLabel->setText(EnsureColon(LanguageText("Options", "Right")));
    backgroundColorCombo->Localize();
}

// Translates "no colour" from an invalid QColor to clNone; chooseBackgroundColor does the reverse.
TColor TBackgroundFrm::PreviewColor() const
{
    const QColor c = NoteBackgroundColor(*notePreview->Document);
    return c.isValid() ? FromQColor(c) : clNone;
}

QString TBackgroundFrm::PreviewPicture() const { return NoteBackgroundPicture(*notePreview->Document); }

// Reloads on each show, so changes left in the preview by a cancelled run do not come back.
void TBackgroundFrm::FormShow() { LoadPreview(); }

// Fills the preview document first and the controls from it afterwards. Without an editor the
// preview stays as it was.
void TBackgroundFrm::LoadPreview()
{
    if (!Editor) return;
    QTextDocument& source = *Editor->document();
    TNoteDocument& doc = *notePreview->Document;
    // A picture is set below only if the note has one, so the content of the previous run has to
    // go first.
    doc.clear();
    // Margins, picture and position, colour.
    const QTextFrameFormat sourceRoot = source.rootFrame()->frameFormat();
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setTopMargin(sourceRoot.topMargin());
    root.setBottomMargin(sourceRoot.bottomMargin());
    root.setLeftMargin(sourceRoot.leftMargin());
    root.setRightMargin(sourceRoot.rightMargin());
    doc.rootFrame()->setFrameFormat(root);
    const QString picture = NoteBackgroundPicture(source);
    // The property's presence is tested separately so that "none chosen" stays distinct from a
    // stored position.
    notePreview->Position = HasPosition(source) ? int(NoteBackgroundPositionOf(source)) : -1;
    // A picture name whose image cannot be loaded is left out, and the Save and Clear buttons then
    // stay disabled.
    if (!picture.isEmpty() && !NotePictureImage(source, picture).isNull()) {
        // The image data goes over first, so that the name set on the next line already has its
        // picture in the preview document.
        CopyNotePicture(source, doc, picture);
        // Without a stored position the picture is shown with enum value 0, while
        // notePreview->Position stays -1.
        SetNoteBackgroundPicture(doc, picture, NoteBackgroundPosition(qMax(0, notePreview->Position)));
    }
    // No colour of its own: the editor's own background shows, so that is
    // the colour offered.
    QColor color = NoteBackgroundColor(source);
    if (!color.isValid()) color = Editor->palette().color(QPalette::Base);
    SetNoteBackgroundColor(doc, color);
    Tiles->Select(notePreview->Position);
    UpdatePictureButtons();
    backgroundColorCombo->SetColor(FromQColor(color));
    // setValue emits valueChanged, which runs applyPadding. Without the flag a margin of 7.5,
    // shown as 8, would be written back to the preview as 8 just by opening the dialog, and
    // applying would then change the note's padding.
    UpdatingSpins = true;
    topPaddingSpin->setValue(qRound(root.topMargin()));
    bottomPaddingSpin->setValue(qRound(root.bottomMargin()));
    leftPaddingSpin->setValue(qRound(root.leftMargin()));
    rightPaddingSpin->setValue(qRound(root.rightMargin()));
    UpdatingSpins = false;
    // Sample text in the editor's current character format.
    QTextCursor cursor(&doc);
    const QTextCharFormat format = Editor->currentCharFormat();
    for (int i = 0; i < 50; ++i) {
        // An empty document already has one block, so the first pass only inserts text; the 50
        // passes give 50 paragraphs.
        if (i > 0) cursor.insertBlock(QTextBlockFormat(), format);
        cursor.insertText(TranslateRaw(QStringLiteral("Text Editor Miscellaneous"), QStringLiteral("Sample Text"),
                                        QStringLiteral("Sample Text")),
                           format);
    }
    notePreview->update();
}

// Goes by the picture in the preview document and not by the position, since a position alone
// leaves nothing to save or clear. To be called after each change of the picture.
void TBackgroundFrm::UpdatePictureButtons()
{
    const bool picture = !PreviewPicture().isEmpty();
    SaveButton->setEnabled(picture);
    ClearButton->setEnabled(picture);
}

void TBackgroundFrm::choosePicturePosition(int position)
{
    // A position may be chosen without a picture: it is kept and written on OK.
    notePreview->Position = position;
    const QString picture = PreviewPicture();
    // The document gets the new position only together with a picture; otherwise
    // notePreview->Position alone remembers it.
    if (!picture.isEmpty()) SetNoteBackgroundPicture(*notePreview->Document, picture, NoteBackgroundPosition(position));
    notePreview->update();
}

void TBackgroundFrm::chooseBackgroundColor(TColor color)
{
    // An invalid QColor stands for "no colour", and ApplyToEditor then removes the property from
    // the note.
    SetNoteBackgroundColor(*notePreview->Document, color == clNone ? QColor() : ToQColor(color));
    notePreview->update();
}

void TBackgroundFrm::openPicture()
{
    const QString path = PromptOpenFileName(
        this, QString(), QString(),
        QStringList{FilterText("All") + QStringLiteral(" (*.png *.gif *.dib *.rle *.jpeg *.jpe *.jpg *.jfif *.ico *.bmp)"),
                    FilterText("Windows bitmaps") + QStringLiteral(" (*.bmp)"),
                    FilterText("Portable network graphic images") + QStringLiteral(" (*.png)"),
                    FilterText("CompuServe images") + QStringLiteral(" (*.gif)"),
                    FilterText("Device independant Windows bitmaps") + QStringLiteral(" (*.dib)"),
                    FilterText("JPEG images") + QStringLiteral(" (*.jpeg)"), FilterText("JPG images") + QStringLiteral(" (*.jpg)")}
            .join(QStringLiteral(";;")));
    // An empty path means that no file was chosen, and the preview is left alone.
    if (!path.isEmpty()) {
        // Both failures are thrown to the one handler below. They occur before the position or the
        // picture setting is touched, so the earlier background stays in place.
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(
                    TPlatformMessage(RowTexts::FileNotOpened, {path, TPlatformMessage::SystemErrorText(file.errorString())})
                        .Text()
                        .toStdString());
            QString error;
            const QString name = AddNotePicture(*notePreview->Document, file.readAll(), &error);
            if (name.isEmpty())
                throw std::runtime_error(TPlatformMessage(RowTexts::PictureNotLoaded, {path, error}).Text().toStdString());
            // The first picture needs a position: tiling is chosen and its tile marked, so that
            // ApplyToEditor writes a position along with the picture.
            if (notePreview->Position < 0) {
                notePreview->Position = int(NoteBackgroundPosition::Tiles);
                Tiles->Select(notePreview->Position);
            }
            SetNoteBackgroundPicture(*notePreview->Document, name, NoteBackgroundPosition(notePreview->Position));
            notePreview->update();
        } catch (const std::exception& e) {
            ShowException(e); // the preview keeps its picture
        }
    }
    UpdatePictureButtons();
}

void TBackgroundFrm::savePicture()
{
    const QString picture = PreviewPicture();
    if (picture.isEmpty()) return;
    const QString path = PromptSaveFileName(this, QString(), QString(), FilterText("Bitmaps") + QStringLiteral(" (*.bmp)"));
    if (path.isEmpty()) return;
    // The extension is appended and never replaced: "photo.png" becomes "photo.png.bmp", while
    // "PHOTO.BMP" stays as it is.
    const QString file = path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".bmp");
    // save() is told the format by name and returns false when there is no image or the file
    // cannot be written.
    if (!NotePictureImage(*notePreview->Document, picture).save(file, "BMP"))
        ShowException(std::runtime_error(TPlatformMessage(RowTexts::PictureNotSaved, {file}).Text().toStdString()));
}

// Drops the position together with the picture, so that ApplyToEditor removes both properties from
// the note.
void TBackgroundFrm::clearPicture()
{
    ClearNoteBackgroundPicture(*notePreview->Document);
    notePreview->Position = -1;
    UpdatePictureButtons();
    Tiles->Select(-1);
    notePreview->update();
}

void TBackgroundFrm::applyPadding()
{
    // While LoadPreview fills the boxes, some still show values of the previous note and must not
    // reach the document.
    if (UpdatingSpins) return;
    QTextFrameFormat root = notePreview->Document->rootFrame()->frameFormat();
    // The slot does not know which box changed, so each margin is compared with its own box.
    if (root.topMargin() != topPaddingSpin->value()) root.setTopMargin(topPaddingSpin->value());
    if (root.bottomMargin() != bottomPaddingSpin->value()) root.setBottomMargin(bottomPaddingSpin->value());
    if (root.leftMargin() != leftPaddingSpin->value()) root.setLeftMargin(leftPaddingSpin->value());
    if (root.rightMargin() != rightPaddingSpin->value()) root.setRightMargin(rightPaddingSpin->value());
    notePreview->Document->rootFrame()->setFrameFormat(root);
    notePreview->update();
}

// Starts from the note's own root format and changes only the background properties and margins,
// so whatever else the format holds is kept. A missing or read-only editor counts as done and
// returns true.
bool TBackgroundFrm::ApplyToEditor()
{
    if (!Editor || Editor->isReadOnly()) return true;
    QTextDocument& target = *Editor->document();
    const QTextDocument& preview = *notePreview->Document;
    QTextCursor cursor(&target);
    // Groups the changes made until endEditBlock, so a single undo takes back colour, picture,
    // position and padding together.
    cursor.beginEditBlock(); // one undo step
    QTextFrameFormat root = target.rootFrame()->frameFormat();
    const QColor color = NoteBackgroundColor(preview);
    if (color.isValid()) root.setProperty(NoteProp::BackgroundColor, color);
    else root.clearProperty(NoteProp::BackgroundColor);
    const QString picture = NoteBackgroundPicture(preview);
    if (!picture.isEmpty()) {
        // The format stores just the picture's name, so the image has to be in the note's document
        // as well.
        CopyNotePicture(preview, target, picture);
        root.setProperty(NoteProp::BackgroundPicture, picture);
    } else {
        root.clearProperty(NoteProp::BackgroundPicture);
    }
    // Taken from the field and not from the preview document, which does not hear of a position
    // chosen without a picture.
    if (notePreview->Position >= 0) root.setProperty(NoteProp::BackgroundPosition, notePreview->Position);
    else root.clearProperty(NoteProp::BackgroundPosition);
    const QTextFrameFormat margins = preview.rootFrame()->frameFormat();
    // The margin getters fall back to the frame's general margin when a side has no value of its
    // own. Writing equal values would still add properties to the format, and the comparison below
    // would then report a change where there is none.
    if (root.topMargin() != margins.topMargin() || root.bottomMargin() != margins.bottomMargin()
        || root.leftMargin() != margins.leftMargin() || root.rightMargin() != margins.rightMargin()) {
        root.setTopMargin(margins.topMargin());
        root.setBottomMargin(margins.bottomMargin());
        root.setLeftMargin(margins.leftMargin());
        root.setRightMargin(margins.rightMargin());
    }
    // Skipped when no property differs, so applying an unchanged background sets no frame format
    // and adds no such step to the undo history.
    if (root != target.rootFrame()->frameFormat()) target.rootFrame()->setFrameFormat(root);
    cursor.endEditBlock();
    // Repaints the whole visible area, since the background reaches beyond the text.
    Editor->viewport()->update();
    return true;
}

bool ShowBackgroundDialog(QTextEdit* editor, QWidget* owner) { return ExecRichTextDialog(BackgroundFrm, editor, owner); }
