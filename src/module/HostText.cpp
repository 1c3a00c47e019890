#include "HostText.h"

#include "ModuleError.h"

using namespace Qt::StringLiterals;

void checkHostText(QStringView text, const QString& what) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (!unit.isSurrogate()) continue;
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        throw ModuleError(
            u"El valor de %1 no es texto UTF-16 válido: tiene un carácter sustituto suelto en la "
            u"posición %2"_s.arg(what)
                .arg(i + 1));
    }
}
