// ostrevan-helpdoc MARKDOWN PICTURE-FOLDER OUTPUT.pdf: renders the help document. Run by the
// build; needs no display (QT_QPA_PLATFORM=offscreen).
#include "HelpDocument.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: ostrevan-helpdoc MARKDOWN PICTURE-FOLDER OUTPUT.pdf\n";
        return 2;
    }
    // Created only after the argument check, so a usage error needs no platform; Qt's fonts and
    // the PDF writer need this application object to exist.
    QGuiApplication application(argc, argv);
    // A missing file, picture or font, or an unwritable PDF, ends with status 1, and a usage error
    // with 2. WriteHelpPdf removes the old output first, so a failed run leaves no stale PDF
    // behind.
    try {
        QTextDocument document;
        ostrevan::helpdoc::LoadHelpDocument(document, QString::fromLocal8Bit(argv[1]),
                                            QString::fromLocal8Bit(argv[2]));
        ostrevan::helpdoc::WriteHelpPdf(document, QString::fromLocal8Bit(argv[3]),
                                        QStringLiteral("Ostrevan – nápověda"));
    } catch (const std::exception& error) {
        std::cerr << "ostrevan-helpdoc: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
