// The serializer members of TUtils (kept out of UAplicacao.h, which most of
// the program includes).
#include "framework/UAplicacao.h"
#include "framework/superobject.h"

void TUtils::DescreveJson(TDescricaoJson<TUtils> &d)
{
    d.Classe(QStringLiteral("UAplicacao"), QStringLiteral("TUtils"));
}

DMS_METODOS_JSON_FORA(TUtils)
