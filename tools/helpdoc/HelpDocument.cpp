#include "HelpDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLength>
#include <QTextTable>
#include <QUrl>

#include <stdexcept>
#include <vector>

namespace ostrevan::helpdoc {

namespace {

constexpr int kBodyPoints = 10;
constexpr int kCodePoints = 9;
constexpr qreal kMarginCm = 2;

std::runtime_error Failure(const QString& what) {
    return std::runtime_error(what.toStdString());
}

QFont InstalledFont(const char* family, int points) {
    QFont font(QString::fromLatin1(family), points);
    // Ligatures would store "fi" as one character, and a reader who searches the document or
    // copies a text from it would not find "konfigurace".
    font.setStyleStrategy(QFont::PreferNoShaping);
    if (QFontInfo(font).family() != font.family()) {
        throw Failure(QStringLiteral("font \"%1\" is not installed (fonts-dejavu-core)")
                          .arg(QString::fromLatin1(family)));
    }
    return font;
}

QString ReadUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(QStringLiteral("cannot read %1").arg(path));
    }
    return QString::fromUtf8(file.readAll());
}

// A range of the document and the format to merge into it. Formatting a fragment splits and
// joins the fragments around it, so the ranges are gathered first and formatted after.
struct Span {
    int start;
    int length;
    QTextCharFormat format;
};

// Code spans and blocks come in the platform's fixed font, which may lack Czech letters.
std::vector<Span> CodeSpans(const QTextDocument& document, const QFont& code) {
    std::vector<Span> spans;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().fontFixedPitch()) {
                QTextCharFormat format;
                format.setFontFamilies(QStringList{code.family()});
                format.setFontPointSize(code.pointSizeF());
                spans.push_back({fragment.position(), fragment.length(), format});
            }
        }
    }
    return spans;
}

void MergeSpans(QTextDocument& document, const std::vector<Span>& spans) {
    for (const Span& span : spans) {
        QTextCursor cursor(&document);
        cursor.setPosition(span.start);
        cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(span.format);
    }
}

// Loads every picture the text names into the document and centres the paragraphs that
// hold only pictures.
void LoadPictures(QTextDocument& document, const QDir& folder) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        int pictures = 0;
        bool text = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) {
                text = text || !fragment.text().trimmed().isEmpty();
                continue;
            }
            const QString name = fragment.charFormat().toImageFormat().name();
            const QImage picture(folder.filePath(name));
            if (picture.isNull()) {
                throw Failure(QStringLiteral("no picture %1").arg(folder.filePath(name)));
            }
            document.addResource(QTextDocument::ImageResource, QUrl(name),
                                 picture.convertToFormat(QImage::Format_ARGB32));
            ++pictures;
        }
        if (pictures > 0 && !text) {
            QTextBlockFormat centred;
            centred.setAlignment(Qt::AlignHCenter);
            QTextCursor(block).mergeBlockFormat(centred);
        }
    }
}

// Room between paragraphs and above headings; table cells and list items stay close.
void SpaceBlocks(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextCursor(block).currentTable() != nullptr) {
            continue;
        }
        QTextBlockFormat spacing;
        switch (block.blockFormat().headingLevel()) {
        case 1:
            spacing.setBottomMargin(10);
            break;
        case 2:
            spacing.setTopMargin(14);
            spacing.setBottomMargin(6);
            break;
        case 3:
            spacing.setTopMargin(10);
            spacing.setBottomMargin(4);
            break;
        default:
            spacing.setBottomMargin(block.textList() != nullptr ? 2 : 6);
            break;
        }
        QTextCursor(block).mergeBlockFormat(spacing);
    }
}

// Each chapter (a level-1 heading) after the first begins on a page of its own.
void BreakPagesBeforeChapters(QTextDocument& document) {
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1) {
            continue;
        }
        if (!first) {
            QTextBlockFormat breakBefore;
            breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).mergeBlockFormat(breakBefore);
        }
        first = false;
    }
}

// Tables span the text width, with thin ruled cells and a shaded heading row.
void RuleTables(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr) {
            continue;
        }
        QTextTableFormat format = table->format();
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setBorderCollapse(true);
        format.setBorder(1);
        format.setBorderBrush(QBrush(QColor(0x80, 0x80, 0x80)));
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setCellSpacing(0);
        format.setCellPadding(3);
        format.setHeaderRowCount(1);
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat shaded = cell.format();
            shaded.setBackground(QColor(0xE8, 0xE8, 0xE8));
            cell.setFormat(shaded);
        }
    }
}

// Lays the document out on the writer's pages and draws them, each with its number at the foot.
// QTextDocument::print does the same, but with a painter of its own, which would store the
// pictures as JPEG: the screenshots' lettering must stay sharp, so this painter asks for
// lossless pictures.
void PrintPages(QTextDocument& document, QPdfWriter& writer) {
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // Lengths in the document's formats are in pixels of 96 dpi; the layout scales them, the
    // fonts and the pictures to the writer's resolution.
    document.documentLayout()->setPaintDevice(&writer);
    const qreal margin = kMarginCm / 2.54 * 96;
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setMargin(margin);
    document.rootFrame()->setFrameFormat(root);
    const QRectF page(0, 0, writer.width(), writer.height());
    document.setPageSize(page.size());

    const qreal deviceMargin = margin * writer.logicalDpiY() / 96.0;
    painter.setFont(QFont(document.defaultFont(), &writer));
    const int pages = document.pageCount();
    for (int index = 0; index < pages; ++index) {
        if (index > 0) {
            writer.newPage();
        }
        const QRectF view = page.translated(0, index * page.height());
        painter.save();
        painter.translate(0, -view.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        const QString number = QStringLiteral("%1 / %2").arg(index + 1).arg(pages);
        const QRectF foot(0, page.height() - deviceMargin, page.width() - deviceMargin,
                          deviceMargin / 2);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, number);
    }
}

} // namespace

void LoadHelpDocument(QTextDocument& document, const QString& markdownPath,
                      const QString& pictureFolder) {
    document.setDefaultFont(InstalledFont(kBodyFamily, kBodyPoints));
    const QFont code = InstalledFont(kCodeFamily, kCodePoints);
    // Raw HTML would be taken in as HTML, and one unclosed tag (a <br>) silently swallows the
    // text after it; kept literal, it shows in the PDF instead.
    document.setMarkdown(ReadUtf8(markdownPath),
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                         QTextDocument::MarkdownNoHTML));
    MergeSpans(document, CodeSpans(document, code));
    LoadPictures(document, QDir(pictureFolder));
    SpaceBlocks(document);
    BreakPagesBeforeChapters(document);
    RuleTables(document);
}

void WriteHelpPdf(QTextDocument& document, const QString& pdfPath, const QString& title) {
    // A file left from an earlier run must not pass for this one.
    QFile::remove(pdfPath);
    {
        QPdfWriter writer(pdfPath);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Ostrevan"));
        PrintPages(document, writer);
    }
    if (QFileInfo(pdfPath).size() == 0) {
        throw Failure(QStringLiteral("cannot write %1").arg(pdfPath));
    }
}

} // namespace ostrevan::helpdoc
