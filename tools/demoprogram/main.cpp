// Stand-in for a Tavlin program in the demo: shows which file runs, from where, and when that
// file was installed, so that an update can be seen to have replaced and started it.

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    QLabel label(
        QStringLiteral("<h3>%1</h3><p>Tavlin 2026 demo program</p>"
                       "<p>Folder: %2<br>Installed: %3<br>Size: %4 bytes</p>")
            .arg(self.fileName(), QDir::currentPath(), self.lastModified().toString(Qt::ISODate))
            .arg(self.size()));
    label.setMargin(16);
    label.setWindowTitle(self.fileName());
    label.show();
    return QApplication::exec();
}
