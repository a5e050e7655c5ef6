/*
 * Finds a table object's fields at run time by matching the class infos that carry the marker name
 * against the object's properties.
 */
#include "components/KovraORMBase.h"

#include <QMetaClassInfo>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSet>

TTabela::TTabela(QObject *owner)
    : QObject(owner)
{
}

TTabela::~TTabela() = default;

const QStringList &TTabela::Fields() const
{
    m_fields.clear();
    const QMetaObject *meta = metaObject();
    QSet<QString> marcados;
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        if (qstrcmp(info.name(), kMarcadorCampo) == 0)
            marcados.insert(QString::fromUtf8(info.value()));
    }
    // Walking the properties rather than the markers gives meta-object order, and a marker that
    // names no property adds nothing.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QString nome = QString::fromLatin1(meta->property(i).name());
        if (marcados.contains(nome))
            m_fields.append(nome);
    }
    return m_fields;
}
