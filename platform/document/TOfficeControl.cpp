/*
 * Wraps a DocumentEditor (a QTextEdit) in a title label, menu bar, toolbar and status bar, and
 * drives one ReportDocument opened from a file. While no document is open, the editor shows the
 * control's own empty QTextDocument and is read-only; OpenLocalFile swaps in the loaded document's
 * text and Close swaps it back. The capitalised operations report failure by throwing
 * std::runtime_error through fail(), while menu handlers show errors through prompts(). Each
 * chrome setter stores its field and then calls updateChrome, which pushes every field into the
 * widgets. Editing commands check read-only first, so read-only protection and the no-document
 * state both block them.
 */
#include "TOfficeControl.h"

#include "Prompts.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace vantrel::document {

namespace {

// A colour of the Windows design: 0x00BBGGRR.
QColor fromWindowsColor(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The message travels as UTF-8 in the exception; the Save handler turns e.what() back into a
// QString with fromStdString.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Point sizes indexed by heading level: 0 is body text at 12 points, like kDefaultFontPointSize,
// then levels 1 to 3. Callers clamp the level to 0..3, so the index stays in range.
const double kHeadingSizes[] = {12, 22, 16, 14};

} // namespace

// ---------------------------------------------------------------------------------------------
// The writing surface

DocumentEditor::DocumentEditor(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    // No automatic formatting, so typed text stays as typed, and Tab inserts a tab rather than
    // moving focus.
    setAutoFormatting(QTextEdit::AutoNone);
    setTabChangesFocus(false);
}

bool DocumentEditor::canInsertFromMimeData(const QMimeData* source) const
{
    // Also takes bare image data that QTextEdit's own check may turn down, so a pasted picture
    // reaches insertFromMimeData below.
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void DocumentEditor::insertFromMimeData(const QMimeData* source)
{
    // Both protection and the no-document state leave the editor read-only, so neither takes a
    // paste.
    if (isReadOnly())
        return;
    // Only an image with no HTML beside it takes this path; when HTML comes along, the HTML branch
    // below keeps the surrounding text and places the picture through fragmentFromHtml.
    if (source->hasImage() && !source->hasHtml() && document_) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        if (!image.isNull()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // The image is re-encoded as PNG bytes, so the document stores file bytes that match
            // the mime type passed to addPicture.
            image.save(&buffer, "PNG");
            const QUrl url = document_->addPicture(bytes, QStringLiteral("image/png"));
            QTextImageFormat format;
            format.setName(url.toString());
            // The picture is placed at its pixel size, e.g. 800 by 600 for an 800x600 image, with
            // no 550-pixel cap as in insertPicture.
            format.setWidth(image.width());
            format.setHeight(image.height());
            textCursor().insertImage(format);
            return;
        }
    }
    // Pasted HTML comes in with its pictures read once and kept in the document (see
    // ReportDocument::fragmentFromHtml); Qt's own paste would read them from their files at every
    // layout.
    if (document_ && acceptRichText() && (source->hasFormat(QStringLiteral("application/x-qrichtext")) || source->hasHtml())) {
        // Qt's own rich text gets the qrichtext meta tag prepended, so the importer reads it as Qt
        // rich text, as QTextEdit's own paste does.
        const QString html = source->hasFormat(QStringLiteral("application/x-qrichtext"))
                                 ? QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") +
                                       QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext")))
                                 : source->html();
        textCursor().insertFragment(document_->fragmentFromHtml(html));
        ensureCursorVisible();
        return;
    }
    // Plain text, and anything pasted while there is no ReportDocument, falls back to QTextEdit's
    // own handling.
    QTextEdit::insertFromMimeData(source);
}

// QTextEdit copies its widget font into the document's default font whenever the widget font
// changes, as it does when the control moves into or out of full screen. The document keeps the
// font it was opened with, so a save writes what the text says, not what the window uses.
void DocumentEditor::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::FontChange) {
        QTextEdit::changeEvent(event);
        return;
    }
    QTextDocument* text = document();
    // The font and the modified flag are taken before the base handler and restored after it, so a
    // font change alone never leaves the document marked as changed.
    const QFont kept = text->defaultFont();
    const bool modified = text->isModified();
    QTextEdit::changeEvent(event);
    text->setDefaultFont(kept);
    text->setModified(modified);
}

// ---------------------------------------------------------------------------------------------
// The control

TOfficeControl::TOfficeControl(QWidget* parent) : QWidget(parent), emptyText_(std::make_unique<QTextDocument>())
{
    setObjectName(QStringLiteral("ntko1"));
    // Every file command starts enabled until setFileCommand turns it off.
    for (bool& b : fileCommands_)
        b = true;

    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("ntkoTitlebar"));
    titleLabel_->setAutoFillBackground(true);
    titleLabel_->setContentsMargins(6, 2, 6, 2);
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("ntkoToolbar"));
    editor_ = new DocumentEditor(this);
    editor_->setObjectName(QStringLiteral("ntkoEditor"));
    // Until a file is opened, the editor shows the empty text and takes no input.
    editor_->setDocument(emptyText_.get());
    editor_->setReadOnly(true);
    // The filter watches the editor for read-only changes (picture command) and Escape (leaving
    // full screen).
    editor_->installEventFilter(this);
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);

    // Order matters: menus add the actions made by createActions, and they read the editor's
    // read-only state, so the editor must exist first.
    createActions();
    createMenus();
    createToolBar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleLabel_);
    layout->addWidget(menuBar_);
    layout->addWidget(toolBar_);
    layout->addWidget(editor_, 1);
    layout->addWidget(statusBar_);

    // Both signals keep the style, font, size and B/I/U controls in step with the text at the
    // cursor.
    connect(editor_, &QTextEdit::cursorPositionChanged, this, &TOfficeControl::updateFormatControls);
    connect(editor_, &QTextEdit::currentCharFormatChanged, this, &TOfficeControl::updateFormatControls);
    // Needs the actions created above, because it enables them and shows or hides the
    // leave-full-screen action.
    updateChrome();
}

TOfficeControl::~TOfficeControl()
{
    // Points the editor back at the empty text, as Close does, so it no longer shows the opened
    // document's text while the members are torn down.
    editor_->setDocument(emptyText_.get());
}

void TOfficeControl::createActions()
{
    // One name per FileCommand, in the enum's order, written as UTF-8 literals (hence fromUtf8).
    const char* names[FileCommandCount] = {"新建", "打开...", "关闭", "保存", "另存为...", "打印...", "打印预览", "页面设置...", "属性"};
    for (int i = 0; i < FileCommandCount; ++i)
        fileActions_[i] = new QAction(QString::fromUtf8(names[i]), this);
    // Qt does not carry exceptions out of a slot, so the error thrown by SaveToLocal is caught
    // here and shown.
    connect(fileActions_[FileSave], &QAction::triggered, this, [this] {
        try {
            SaveToLocal();
        } catch (const std::exception& e) {
            prompts().message(MessageKind::Error, caption_, QString::fromStdString(e.what()));
        }
    });
    // Writes a copy to the chosen path; fileName_ and the modified flag are left as they are. A
    // cancelled dialog gives an empty path and does nothing.
    connect(fileActions_[FileSaveAs], &QAction::triggered, this, [this] {
        if (!document_)
            return;
        FileDialogRequest request;
        request.title = QStringLiteral("另存为");
        request.filter = QStringLiteral("WORD97-2003文档(*.doc)|*.doc");
        request.defaultSuffix = QStringLiteral("doc");
        const QString path = prompts().saveFileName(request);
        QString error;
        if (!path.isEmpty() && !document_->save(path, &error))
            prompts().message(MessageKind::Error, caption_, error);
    });
    connect(fileActions_[FilePrint], &QAction::triggered, this, [this] { PrintOut(); });
    connect(fileActions_[FilePrintPreview], &QAction::triggered, this, [this] { PrintPreview(); });
    connect(fileActions_[FileClose], &QAction::triggered, this, [this] { Close(); });
    // Shown only while in full screen; updateChrome sets its visibility.
    leaveFullAction_ = new QAction(QStringLiteral("退出全屏"), this);
    connect(leaveFullAction_, &QAction::triggered, this, &TOfficeControl::leaveFullScreenByUser);
}

void TOfficeControl::createMenus()
{
    QMenu* file = menuBar_->addMenu(QStringLiteral("文件"));
    // The File menu lists every file command in enum order, then the leave-full-screen action.
    for (QAction* a : fileActions_)
        file->addAction(a);
    file->addSeparator();
    file->addAction(leaveFullAction_);
    QMenu* edit = menuBar_->addMenu(QStringLiteral("编辑"));
    // Undo and redo go through the control, which refuses them while read-only.
    edit->addAction(QStringLiteral("撤消"), this, &TOfficeControl::undo);
    edit->addAction(QStringLiteral("恢复"), this, &TOfficeControl::redo);
    edit->addSeparator();
    // QTextEdit itself refuses cut while read-only, and paste reaches insertFromMimeData above,
    // which returns when read-only.
    edit->addAction(QStringLiteral("剪切"), editor_, &QTextEdit::cut);
    edit->addAction(QStringLiteral("复制"), editor_, &QTextEdit::copy);
    edit->addAction(QStringLiteral("粘贴"), editor_, &QTextEdit::paste);
    edit->addAction(QStringLiteral("全选"), editor_, &QTextEdit::selectAll);
    edit->addAction(QStringLiteral("查找..."), this, [this] {
        QString text;
        // A cancelled or empty query does nothing; the message appears only when findText fails
        // even after wrapping to the start.
        if (prompts().askText(QStringLiteral("查找"), QStringLiteral("查找内容："), text) && !text.isEmpty() && !findText(text))
            prompts().message(MessageKind::Information, QStringLiteral("查找"), QStringLiteral("已完成文档的搜索，未找到搜索项。"));
    });
    QMenu* table = menuBar_->addMenu(QStringLiteral("表格"));
    table->addAction(QStringLiteral("插入表格..."), this, [this] {
        // Rows range from 1 to 200 and columns from 1 to 30, both starting at 3; cancelling either
        // prompt inserts nothing.
        int rows = 3;
        if (!prompts().askNumber(QStringLiteral("插入表格"), QStringLiteral("行数："), rows, 1, 200))
            return;
        int cols = 3;
        if (prompts().askNumber(QStringLiteral("插入表格"), QStringLiteral("列数："), cols, 1, 30))
            insertTable(rows, cols);
    });
    table->addAction(QStringLiteral("插入行"), this, &TOfficeControl::insertTableRow);
    table->addAction(QStringLiteral("删除行"), this, &TOfficeControl::removeTableRow);
    table->addAction(QStringLiteral("插入列"), this, &TOfficeControl::insertTableColumn);
    table->addAction(QStringLiteral("删除列"), this, &TOfficeControl::removeTableColumn);
    QMenu* insert = menuBar_->addMenu(QStringLiteral("插入"));
    insertPictureAction_ = insert->addAction(QStringLiteral("图片..."), this, [this] {
        FileDialogRequest request;
        request.title = QStringLiteral("插入图片");
        request.filter = QStringLiteral("图片(*.png *.jpg *.jpeg *.bmp *.gif)|*.png;*.jpg;*.jpeg;*.bmp;*.gif");
        const QString path = prompts().openFileName(request);
        if (!path.isEmpty() && !insertPicture(path))
            prompts().message(MessageKind::Error, QStringLiteral("插入图片"), QStringLiteral("无法读取图片文件！"));
    });
    // A protected document takes no picture: the command is offered only while it can be edited.
    insertPictureAction_->setEnabled(!editor_->isReadOnly());
}

void TOfficeControl::createToolBar()
{
    styleBox_ = new QComboBox(toolBar_);
    styleBox_->setObjectName(QStringLiteral("ntkoStyle"));
    styleBox_->addItems({QStringLiteral("正文"), QStringLiteral("标题 1"), QStringLiteral("标题 2"), QStringLiteral("标题 3")});
    // Combo index maps directly to heading level: 0 is body text, 1 to 3 are headings.
    connect(styleBox_, &QComboBox::activated, this, [this](int index) { setHeading(index); });
    toolBar_->addWidget(styleBox_);
    fontBox_ = new QFontComboBox(toolBar_);
    fontBox_->setObjectName(QStringLiteral("ntkoFont"));
    connect(fontBox_, &QFontComboBox::textActivated, this, &TOfficeControl::setFontFamily);
    toolBar_->addWidget(fontBox_);
    sizeBox_ = new QComboBox(toolBar_);
    sizeBox_->setObjectName(QStringLiteral("ntkoSize"));
    sizeBox_->setEditable(true);
    // Editable, so any size can be typed; the listed sizes are split on spaces.
    sizeBox_->addItems(QStringLiteral("8 9 10 10.5 11 12 14 16 18 20 22 24 26 28 36 48 72").split(QLatin1Char(' ')));
    connect(sizeBox_, &QComboBox::textActivated, this, [this](const QString& t) {
        bool ok = false;
        const double size = t.toDouble(&ok);
        // Text that is not a number, or a size of 0 or below (e.g. "abc" or "0"), is ignored.
        if (ok && size > 0)
            setFontPointSize(size);
    });
    toolBar_->addWidget(sizeBox_);
    toolBar_->addSeparator();
    // The actions are checkable, so triggered passes the new checked state to each setter.
    boldAction_ = toolBar_->addAction(QStringLiteral("B"), this, [this](bool on) { setBold(on); });
    boldAction_->setCheckable(true);
    boldAction_->setToolTip(QStringLiteral("加粗"));
    italicAction_ = toolBar_->addAction(QStringLiteral("I"), this, [this](bool on) { setItalic(on); });
    italicAction_->setCheckable(true);
    italicAction_->setToolTip(QStringLiteral("倾斜"));
    underlineAction_ = toolBar_->addAction(QStringLiteral("U"), this, [this](bool on) { setUnderline(on); });
    underlineAction_->setCheckable(true);
    underlineAction_->setToolTip(QStringLiteral("下划线"));
    toolBar_->addSeparator();
    // Alignment applies to the paragraphs of the selection, or to the cursor's paragraph.
    toolBar_->addAction(QStringLiteral("左"), this, [this] { setAlignment(Qt::AlignLeft); })->setToolTip(QStringLiteral("左对齐"));
    toolBar_->addAction(QStringLiteral("中"), this, [this] { setAlignment(Qt::AlignHCenter); })->setToolTip(QStringLiteral("居中"));
    toolBar_->addAction(QStringLiteral("右"), this, [this] { setAlignment(Qt::AlignRight); })->setToolTip(QStringLiteral("右对齐"));
    toolBar_->addAction(QStringLiteral("齐"), this, [this] { setAlignment(Qt::AlignJustify); })->setToolTip(QStringLiteral("两端对齐"));
    toolBar_->addAction(QStringLiteral("⇤"), this, [this] { changeIndent(-1); })->setToolTip(QStringLiteral("减少缩进量"));
    toolBar_->addAction(QStringLiteral("⇥"), this, [this] { changeIndent(1); })->setToolTip(QStringLiteral("增加缩进量"));
    toolBar_->addAction(QStringLiteral("•"), this, [this] { toggleList(false); })->setToolTip(QStringLiteral("项目符号"));
    toolBar_->addAction(QStringLiteral("1."), this, [this] { toggleList(true); })->setToolTip(QStringLiteral("编号"));
    toolBar_->addSeparator();
    toolBar_->addAction(QStringLiteral("表格"), this, [this] { insertTable(3, 3); })->setToolTip(QStringLiteral("插入表格"));
    toolBar_->addAction(QStringLiteral("+行"), this, &TOfficeControl::insertTableRow)->setToolTip(QStringLiteral("插入行"));
    toolBar_->addAction(QStringLiteral("-行"), this, &TOfficeControl::removeTableRow)->setToolTip(QStringLiteral("删除行"));
    toolBar_->addAction(QStringLiteral("+列"), this, &TOfficeControl::insertTableColumn)->setToolTip(QStringLiteral("插入列"));
    toolBar_->addAction(QStringLiteral("-列"), this, &TOfficeControl::removeTableColumn)->setToolTip(QStringLiteral("删除列"));
    toolBar_->addSeparator();
    toolBar_->addAction(QStringLiteral("撤消"), this, &TOfficeControl::undo);
    toolBar_->addAction(QStringLiteral("恢复"), this, &TOfficeControl::redo);
}

// ---------------------------------------------------------------------------------------------
// Operations

void TOfficeControl::OpenLocalFile(const QString& path)
{
    // The file is loaded into a fresh document first, so a file that fails leaves the open
    // document, its name and its protection untouched.
    auto document = std::make_unique<ReportDocument>();
    QString error;
    if (!document->load(path, &error))
        fail(error);
    // Only a successful load closes the current document and takes its place.
    Close();
    document_ = std::move(document);
    fileName_ = path;
    // The editor is given the ReportDocument so pasted pictures can be stored, then shown its
    // text.
    editor_->setReportDocument(document_.get());
    editor_->setDocument(&document_->text());
    editor_->setReadOnly(false);
    // A newly opened document is always unprotected and editable.
    protection_ = wdNoProtection;
    protectionPassword_.clear();
    statusBar_->showMessage(QFileInfo(path).fileName());
    updateChrome();
}

void TOfficeControl::SaveToLocal()
{
    requireDocument();
    QString error;
    if (!document_->save(fileName_, &error))
        fail(error);
    // The modified flag is cleared only after a successful save, because fail throws before this
    // line.
    document_->text().setModified(false);
}

void TOfficeControl::ReplaceContentFrom(const QString& path)
{
    requireDocument();
    // The content of `path` replaces the document, but the original name is kept, so the next
    // SaveToLocal writes over the original file. Through OpenLocalFile and Close, protection and
    // page decorations are reset. If the load fails, OpenLocalFile throws and nothing changes.
    const QString target = fileName_;
    OpenLocalFile(path);
    fileName_ = target;
    // The text now differs from the target file, so it counts as unsaved.
    document_->text().setModified(true);
    statusBar_->showMessage(QFileInfo(target).fileName());
}

bool TOfficeControl::PrintOut()
{
    requireDocument();
    return printDocument(document_->text(), decorations_, QFileInfo(fileName_).fileName());
}

void TOfficeControl::PrintPreview()
{
    requireDocument();
    // The preview title is the caption when one is set, otherwise the file's name.
    previewDocument(document_->text(), decorations_, caption_.isEmpty() ? QFileInfo(fileName_).fileName() : caption_);
}

void TOfficeControl::Close()
{
    // The editor lets go of the ReportDocument and its text before document_ is released. This
    // also works with no document open and never throws.
    editor_->setReportDocument(nullptr);
    editor_->setDocument(emptyText_.get());
    editor_->setReadOnly(true);
    document_.reset();
    fileName_.clear();
    protection_ = wdNoProtection;
    protectionPassword_.clear();
    decorations_ = PageDecorations();
    statusBar_->clearMessage();
}

void TOfficeControl::requireDocument() const
{
    // Every capitalised operation except Close and OpenLocalFile starts with this check.
    if (!document_)
        fail(QStringLiteral("文档控件中没有打开的文档。"));
}

// ---------------------------------------------------------------------------------------------
// Protection

int TOfficeControl::ProtectionType() const
{
    requireDocument();
    return protection_;
}

void TOfficeControl::Protect(int type, const QString& password)
{
    requireDocument();
    // Protecting a second time is refused; UnProtect must come first.
    if (protection_ != wdNoProtection)
        fail(QStringLiteral("文档已处于保护状态。"));
    protection_ = type;
    protectionPassword_ = password;
    // Only wdAllowOnlyReading makes the editor read-only; other types just record the type and
    // password.
    editor_->setReadOnly(type == wdAllowOnlyReading);
}

void TOfficeControl::UnProtect(const QString& password)
{
    requireDocument();
    // On an unprotected document this does nothing, whatever password is given.
    if (protection_ == wdNoProtection)
        return;
    // The password must match exactly, so a document protected with an empty password opens with
    // an empty one.
    if (password != protectionPassword_)
        fail(QStringLiteral("密码不正确。"));
    protection_ = wdNoProtection;
    protectionPassword_.clear();
    editor_->setReadOnly(false);
}

// ---------------------------------------------------------------------------------------------
// Properties

void TOfficeControl::setBorderStyle(int style)
{
    borderStyle_ = style;
    updateChrome();
}
void TOfficeControl::setTitlebarColor(int color)
{
    titlebarColor_ = color;
    updateChrome();
}
void TOfficeControl::setTitlebarTextColor(int color)
{
    titlebarTextColor_ = color;
    updateChrome();
}
void TOfficeControl::setCaption(const QString& caption)
{
    caption_ = caption;
    updateChrome();
}
void TOfficeControl::setTitlebar(bool on)
{
    titlebar_ = on;
    updateChrome();
}
void TOfficeControl::setStatusbar(bool on)
{
    statusbar_ = on;
    updateChrome();
}
void TOfficeControl::setMenubar(bool on)
{
    menubar_ = on;
    updateChrome();
}
void TOfficeControl::setToolbars(bool on)
{
    toolbars_ = on;
    updateChrome();
}
bool TOfficeControl::fileCommand(FileCommand command) const { return fileCommands_[command]; }
void TOfficeControl::setFileCommand(FileCommand command, bool enabled)
{
    fileCommands_[command] = enabled;
    updateChrome();
}

void TOfficeControl::updateChrome()
{
    titleLabel_->setText(caption_);
    QPalette palette = titleLabel_->palette();
    // Colours come in the 0x00BBGGRR layout: 0x0000FF gives red and 0xFF0000 gives blue.
    palette.setColor(QPalette::Window, fromWindowsColor(titlebarColor_));
    palette.setColor(QPalette::WindowText, fromWindowsColor(titlebarTextColor_));
    titleLabel_->setPalette(palette);
    titleLabel_->setVisible(titlebar_);
    menuBar_->setVisible(menubar_);
    toolBar_->setVisible(toolbars_);
    statusBar_->setVisible(statusbar_);
    for (int i = 0; i < FileCommandCount; ++i)
        fileActions_[i]->setEnabled(fileCommands_[i]);
    leaveFullAction_->setVisible(fullScreen_);
    // A border style of 0 means no frame; any other value gives a styled panel.
    editor_->setFrameShape(borderStyle_ == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

// ---------------------------------------------------------------------------------------------
// Full screen: the control leaves its place in the window and covers the screen; it goes back to
// the same place when it leaves.

void TOfficeControl::setFullScreenMode(bool on)
{
    // Asking for the current mode again does nothing, so the saved home parent and index are not
    // overwritten.
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    if (on) {
        homeParent_ = parentWidget();
        // The position in the parent's layout is kept so the control can return to the same slot;
        // -1 when there is no parent or no layout.
        homeIndex_ = homeParent_ && homeParent_->layout() ? homeParent_->layout()->indexOf(this) : -1;
        // With no parent and the Window flag, the control becomes a top-level window.
        setParent(nullptr, Qt::Window);
        showFullScreen();
    } else {
        if (homeParent_) {
            setParent(homeParent_);
            // The control goes back at its old index with stretch 1, and at 0 when the index was
            // unknown. A parent whose layout is not a box layout only gets the widget back as a
            // child.
            if (auto* box = qobject_cast<QBoxLayout*>(homeParent_->layout()))
                box->insertWidget(std::max(homeIndex_, 0), this, 1);
        } else {
            showNormal();
        }
        // setParent hides a widget, so it is shown again in both cases.
        show();
    }
    updateChrome();
}

void TOfficeControl::leaveFullScreenByUser()
{
    // Only a leave triggered here (menu or Escape) emits OnScreenModeChanged; a direct
    // setFullScreenMode(false) does not.
    if (!fullScreen_)
        return;
    setFullScreenMode(false);
    emit OnScreenModeChanged(false);
}

bool TOfficeControl::eventFilter(QObject* watched, QEvent* event)
{
    // Whatever changes the read-only state (Protect, UnProtect, OpenLocalFile, Close) also enables
    // or disables the picture command.
    if (watched == editor_ && event->type() == QEvent::ReadOnlyChange && insertPictureAction_)
        insertPictureAction_->setEnabled(!editor_->isReadOnly());
    // Escape is consumed only in full screen; otherwise it goes on to the editor.
    if (watched == editor_ && event->type() == QEvent::KeyPress && fullScreen_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        leaveFullScreenByUser();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Editing commands

void TOfficeControl::updateFormatControls()
{
    const QTextCharFormat f = editor_->currentCharFormat();
    // The blockers stop these boxes from emitting while they are set. The B/I/U actions need none,
    // because setChecked emits toggled, not the triggered their lambdas listen to.
    const QSignalBlocker b1(fontBox_), b2(sizeBox_), b3(styleBox_);
    if (!f.fontFamilies().toStringList().isEmpty())
        fontBox_->setCurrentFont(QFont(f.fontFamilies().toStringList().first()));
    // A size of 0 means the format sets none, so the box keeps its text.
    if (f.fontPointSize() > 0)
        sizeBox_->setEditText(QString::number(f.fontPointSize()));
    boldAction_->setChecked(f.fontWeight() >= QFont::Bold);
    italicAction_->setChecked(f.fontItalic());
    underlineAction_->setChecked(f.fontUnderline());
    // Levels above 3 show as heading 3, e.g. a paragraph loaded as h5.
    styleBox_->setCurrentIndex(std::clamp(editor_->textCursor().blockFormat().headingLevel(), 0, 3));
}

void TOfficeControl::setHeading(int level)
{
    if (editor_->isReadOnly())
        return;
    level = std::clamp(level, 0, 3);
    QTextCursor cursor = editor_->textCursor();
    // All of it happens in one edit block, so a single undo reverts it: e.g. level 2 marks the
    // paragraph, then makes its whole text bold at 16 points.
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    block.setHeadingLevel(level);
    cursor.setBlockFormat(block);
    cursor.select(QTextCursor::BlockUnderCursor);
    QTextCharFormat chars;
    chars.setFontWeight(level > 0 ? QFont::Bold : QFont::Normal);
    chars.setFontPointSize(kHeadingSizes[level]);
    // A style brings its own look: text that followed a grey guidance line turns black again.
    chars.setForeground(QColor(Qt::black));
    cursor.mergeCharFormat(chars);
    cursor.endEditBlock();
    // The same format also becomes the typing format, so text typed next matches the heading.
    editor_->mergeCurrentCharFormat(chars);
}

namespace {
void mergeFormat(QTextEdit* editor, const QTextCharFormat& format)
{
    if (editor->isReadOnly())
        return;
    QTextCursor cursor = editor->textCursor();
    // With no selection, the format goes to the word under the cursor and, through the current
    // char format, to what is typed next.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    editor->mergeCurrentCharFormat(format);
}
} // namespace

void TOfficeControl::setBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(editor_, f);
}
void TOfficeControl::setItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(editor_, f);
}
void TOfficeControl::setUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(editor_, f);
}
void TOfficeControl::setFontFamily(const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    mergeFormat(editor_, f);
}
void TOfficeControl::setFontPointSize(double size)
{
    QTextCharFormat f;
    f.setFontPointSize(size);
    mergeFormat(editor_, f);
}
void TOfficeControl::setAlignment(Qt::Alignment alignment)
{
    if (!editor_->isReadOnly())
        editor_->setAlignment(alignment);
}
void TOfficeControl::changeIndent(int delta)
{
    if (editor_->isReadOnly())
        return;
    QTextCursor cursor = editor_->textCursor();
    QTextBlockFormat f = cursor.blockFormat();
    // The indent never drops below 0: reducing an unindented paragraph leaves it at 0.
    f.setIndent(std::max(0, f.indent() + delta));
    cursor.setBlockFormat(f);
}
void TOfficeControl::toggleList(bool numbered)
{
    if (editor_->isReadOnly())
        return;
    QTextCursor cursor = editor_->textCursor();
    // Either button takes a paragraph that is already in a list out of it, whatever its style,
    // rather than switching between bullets and numbers.
    if (QTextList* list = cursor.currentList()) {
        QTextBlockFormat f = cursor.blockFormat();
        list->remove(cursor.block());
        // The block is detached from the list object and its indent is reset, so no list indent is
        // left behind.
        f.setObjectIndex(-1);
        f.setIndent(0);
        cursor.setBlockFormat(f);
        return;
    }
    // Otherwise the selected paragraphs, or the cursor's paragraph, become a new numbered or
    // bulleted list.
    cursor.createList(numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
}

QTextTable* TOfficeControl::insertTable(int rows, int columns)
{
    if (editor_->isReadOnly())
        return nullptr;
    // The table spans the full width, with collapsed 1-pixel solid borders and 4 points of
    // padding; read-only text gets none and yields nullptr.
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setMargin(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    return editor_->textCursor().insertTable(rows, columns, format);
}

namespace {
// Applies `edit` to the table the cursor stands in, with the cell it is in. Outside a table, or
// while the text is read-only, nothing changes.
template <typename Edit>
void editTableAtCursor(const QTextEdit* editor, Edit edit)
{
    if (editor->isReadOnly())
        return;
    const QTextCursor cursor = editor->textCursor();
    if (QTextTable* table = cursor.currentTable())
        edit(table, table->cellAt(cursor));
}
} // namespace

void TOfficeControl::insertTableRow()
{
    // The new row goes below the cursor's row; removeTableRow deletes the cursor's own row, and
    // the column commands do the same for columns.
    editTableAtCursor(editor_, [](QTextTable* t, const QTextTableCell& c) { t->insertRows(c.row() + 1, 1); });
}
void TOfficeControl::removeTableRow()
{
    editTableAtCursor(editor_, [](QTextTable* t, const QTextTableCell& c) { t->removeRows(c.row(), 1); });
}
void TOfficeControl::insertTableColumn()
{
    editTableAtCursor(editor_, [](QTextTable* t, const QTextTableCell& c) { t->insertColumns(c.column() + 1, 1); });
}
void TOfficeControl::removeTableColumn()
{
    editTableAtCursor(editor_, [](QTextTable* t, const QTextTableCell& c) { t->removeColumns(c.column(), 1); });
}

bool TOfficeControl::insertPicture(const QString& file)
{
    // Returns false while read-only, with no document open, or when the file cannot be read or
    // decoded as an image.
    if (editor_->isReadOnly() || !document_)
        return false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QImage image;
    if (!image.loadFromData(bytes))
        return false;
    // The file's own bytes are stored; the decoded image serves only to check them and to measure
    // the size.
    const QUrl url = document_->addPicture(bytes);
    QTextImageFormat format;
    format.setName(url.toString());
    // Never wider than the text area of the page (about 560 pixels at 96 dpi).
    const double width = std::min<double>(image.width(), 550);
    format.setWidth(width);
    // e.g. a 1100x800 image becomes 550 wide and 800 * 550 / 1100 = 400 high; the max with 1 keeps
    // a zero width from dividing by zero.
    format.setHeight(image.height() * width / std::max(1, image.width()));
    editor_->textCursor().insertImage(format);
    return true;
}

// QTextEdit undoes and redoes also while it is read-only; a protected document shows what its
// file holds, so both wait for the protection to be lifted.
void TOfficeControl::undo()
{
    // Both stay inactive while read-only, the same as every other editing command.
    if (!editor_->isReadOnly())
        editor_->undo();
}
void TOfficeControl::redo()
{
    if (!editor_->isReadOnly())
        editor_->redo();
}

bool TOfficeControl::findText(const QString& text)
{
    // Searches forward from the cursor first; on a miss, it moves the cursor to the start and
    // searches once more, so false means the text is nowhere, and the cursor is then left at the
    // start.
    if (editor_->find(text))
        return true;
    QTextCursor cursor = editor_->textCursor();
    cursor.movePosition(QTextCursor::Start);
    editor_->setTextCursor(cursor);
    return editor_->find(text);
}

} // namespace vantrel::document
