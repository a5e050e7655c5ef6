// RedimensionaImagem: a picture read from a stream becomes a JPEG picture of
// a given size. The picture is centred at its own size on a canvas of the
// fill colour when it fits, and stretched over the whole canvas when it is
// wider or taller than the canvas; drawing resamples with a Lanczos kernel
// (a = 3) and the canvas is written with JPEG quality 80.
//
// Called by the general client module when it loads a picture file into a
// blob field (JPEG source, black fill).
#pragma once

#include "components/cxCores.h"

#include <QByteArray>
#include <QImage>
#include <QIODevice>
#include <QtGlobal>

// Tipo: 0 = told from the first bytes, 1 = Windows bitmap, 2 = GIF (its first
// frame), 3 = JPEG, 4 = PNG. Answers 1 when the JPEG was written to Destino;
// 0 when the type cannot be told, the picture cannot be decoded, or Largura
// or Altura is 0 or less (or beyond what JPEG can hold): Destino is then left
// untouched. Origem is read from its current position.
int RedimensionaImagem(QIODevice &Origem, QIODevice &Destino, int Largura, int Altura, cx::TColor CorFundo,
                       quint8 Tipo);

namespace awresize {

// The type of a picture by its first bytes (1 to 4 as above), 0 when none.
quint8 TipoPelaAssinatura(const QByteArray &inicio);

// Decodes a JPEG picture through libjpeg (grey, RGB and YCbCr pictures);
// false when it cannot be decoded or its size passes the allocation limit of
// Qt's image readers (QImageReader::allocationLimit).
bool LeJPEG(const QByteArray &dados, QImage &imagem);
// Encodes through libjpeg at the given quality; false on failure.
bool GravaJPEG(const QImage &imagem, int qualidade, QByteArray &dados);

// The picture resampled to largura x altura with the Lanczos kernel of
// radius 3 (widened by the reduction factor when shrinking); colours only,
// alpha ignored. The result is Format_RGB32.
QImage RedimensionaLanczos(const QImage &origem, int largura, int altura);

// The canvas of largura x altura in the fill colour (opaque) with the
// picture drawn on it: centred at its own size, or stretched over the whole
// canvas when it is wider or taller. Null when it cannot be made.
QImage MontaTela(const QImage &imagem, int largura, int altura, const QColor &fundo);

} // namespace awresize
