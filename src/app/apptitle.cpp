/*
 * Derives the message-box caption from the program file name; "TVAYARLAR.EXE" gives "Tvayarlar".
 */
#include "apptitle.h"

#include <QFileInfo>

QString applicationTitle(const QString& programFilePath) {
    QString name = QFileInfo(programFilePath).completeBaseName();
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}
