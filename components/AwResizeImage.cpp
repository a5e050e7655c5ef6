/*
 * Turns a picture stream into a JPEG of a fixed canvas size. RedimensionaImagem picks the decoder
 * from the given type or from the first bytes, and CarregaImagem decodes the picture: JPEG through
 * LeJPEG, the other types through Qt. MontaTela then fills the canvas and draws the picture on it
 * through RedimensionaLanczos, and GravaJPEG encodes the result at quality 80. The resampler is
 * separable: Pesos precomputes normalised weights for each target column and row, and source rows
 * are filtered horizontally into a small ring before the vertical pass. libjpeg errors jump back
 * through ErroJpeg, so both codec calls answer false instead of ending the process.
 */
#include "components/AwResizeImage.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include <jpeglib.h>

namespace {

// The largest side libjpeg writes.
constexpr int kLadoMaximoJPEG = 65500;
constexpr int kQualidade = 80;
// The kernel radius a. Lanczos is zero from |x| >= 3, so at scale 1 each target pixel reads 5
// source pixels (centro = i, taps i-2 to i+2).
constexpr double kRaioLanczos = 3.0;

// ---------------------------------------------------------------------------
// libjpeg errors: its default handler ends the process; ours jumps back to
// the call, which then answers false.

struct ErroJpeg
{
    // Must stay the first member: SaltaNoErro casts the error pointer libjpeg holds, which points
    // at padrao, back to the whole struct to reach salto.
    jpeg_error_mgr padrao;
    // Set by setjmp in LeJPEG and GravaJPEG before any libjpeg call that can fail.
    std::jmp_buf salto;
};

// Installed as error_exit, which libjpeg requires never to return; the longjmp lands in the setjmp
// branch of the running call.
extern "C" void SaltaNoErro(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErroJpeg *>(info->err)->salto, 1);
}

// Installed as output_message, so warnings are not printed to standard error.
extern "C" void SemMensagem(j_common_ptr) {}

// ---------------------------------------------------------------------------
// Lanczos weights: for each target position, the first source position and
// the weights of the source positions from it on (edges repeated), summing to 1.

double Lanczos(double x)
{
    x = std::fabs(x);
    // At 0 the formula below would divide by zero; 1 is its limit there.
    if (x < 1e-12)
        return 1.0;
    if (x >= kRaioLanczos)
        return 0.0;
    // a·sin(πx)·sin(πx/a)/(πx)².
    const double px = M_PI * x;
    return kRaioLanczos * std::sin(px) * std::sin(px / kRaioLanczos) / (px * px);
}

// inicio is the first clamped source index; pesos holds one weight for each source index from
// inicio to the last clamped one.
struct Contribuicao
{
    int inicio = 0;
    std::vector<float> pesos;
};

std::vector<Contribuicao> Pesos(int origem, int destino)
{
    // Example: 400 source pixels to 100 gives escala 0.25, fator 0.25 and raio 12, so each target
    // pixel draws on about 24 source pixels.
    const double escala = double(destino) / origem;
    // Shrinking widens the kernel so that every source pixel counts.
    const double fator = std::min(1.0, escala);
    const double raio = kRaioLanczos / fator;
    std::vector<Contribuicao> r(destino);
    for (int i = 0; i < destino; ++i) {
        // The target pixel's centre in source coordinates. With escala 0.25, i = 0 gives 1.5, so
        // primeiro = -10, ultimo = 13 and the clamped range is 0 to 13.
        const double centro = (i + 0.5) / escala - 0.5;
        const int primeiro = int(std::floor(centro - raio)) + 1;
        const int ultimo = int(std::ceil(centro + raio)) - 1;
        const int inicio = std::clamp(primeiro, 0, origem - 1);
        const int fim = std::clamp(ultimo, 0, origem - 1);
        std::vector<double> acumulado(fim - inicio + 1, 0.0);
        double soma = 0;
        for (int j = primeiro; j <= ultimo; ++j) {
            const double w = Lanczos((j - centro) * fator);
            // Taps outside the picture add their weight to the nearest edge pixel, which repeats
            // the edges without reading out of range.
            acumulado[std::clamp(j, inicio, fim) - inicio] += w;
            soma += w;
        }
        r[i].inicio = inicio;
        r[i].pesos.resize(acumulado.size());
        for (size_t k = 0; k < acumulado.size(); ++k)
            r[i].pesos[k] = float(soma != 0 ? acumulado[k] / soma : (k == 0 ? 1.0 : 0.0));
    }
    return r;
}

quint8 Canal(float v)
{
    // The kernel's negative lobes overshoot at sharp edges.
    return quint8(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

// A type outside 1 to 4, or a failed decode, leaves the image null, which the caller treats as
// failure.
QImage CarregaImagem(const QByteArray &dados, quint8 tipo)
{
    QImage imagem;
    switch (tipo) {
    case 1:
        imagem.loadFromData(dados, "BMP");
        break;
    case 2: {
        // The first frame of an animation.
        QBuffer buffer;
        buffer.setData(dados);
        buffer.open(QIODevice::ReadOnly);
        QImageReader leitor(&buffer, "GIF");
        imagem = leitor.read();
        break;
    }
    case 3:
        // On failure LeJPEG leaves imagem untouched, so it stays null.
        awresize::LeJPEG(dados, imagem);
        break;
    case 4:
        imagem.loadFromData(dados, "PNG");
        break;
    default:
        break;
    }
    return imagem;
}

} // namespace

namespace awresize {

// Anything shorter than a signature, or matching none of them, gives 0.
quint8 TipoPelaAssinatura(const QByteArray &inicio)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (inicio.startsWith("GIF"))
        return 2;
    if (inicio.startsWith(QByteArray("\xFF\xD8\xFF", 3)))
        return 3;
    if (inicio.startsWith(png))
        return 4;
    if (inicio.startsWith("BM"))
        return 1;
    return 0;
}

bool LeJPEG(const QByteArray &dados, QImage &imagem)
{
    // An empty buffer is refused before libjpeg sees it.
    if (dados.isEmpty())
        return false;
    jpeg_decompress_struct info;
    ErroJpeg erro;
    info.err = jpeg_std_error(&erro.padrao);
    erro.padrao.error_exit = SaltaNoErro;
    erro.padrao.output_message = SemMensagem;
    // Written only through this pointer between setjmp and a jump back.
    QImage lida;
    QImage *const destino = &lida;
    jpeg_create_decompress(&info);
    // setjmp answers 0 now and 1 after a SaltaNoErro jump. From here on, any libjpeg call can land
    // in this branch, so the decompressor is destroyed there.
    if (setjmp(erro.salto)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(dados.constData()), (unsigned long)dados.size());
    jpeg_read_header(&info, TRUE);
    // Qt's own readers refuse pictures beyond their allocation limit; a JPEG
    // whose header claims more is refused the same way before any decoding.
    const double bytes = double(info.image_width) * double(info.image_height) * 4.0;
    if (bytes > double(QImageReader::allocationLimit()) * 1024.0 * 1024.0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Requesting RGB makes libjpeg convert grey and YCbCr pictures to three components; the next
    // check refuses anything that does not come out that way.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width == 0 || info.output_height == 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    *destino = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (destino->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // Rows are decoded straight into the image; Format_RGB888 has the same
        // three-bytes-per-pixel layout libjpeg writes.
        JSAMPROW linha = destino->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &linha, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // imagem is assigned only on success, so the caller's image is left as it was on every
    // failure.
    imagem = lida;
    return true;
}

bool GravaJPEG(const QImage &imagem, int qualidade, QByteArray &dados)
{
    if (imagem.isNull() || imagem.width() > kLadoMaximoJPEG || imagem.height() > kLadoMaximoJPEG)
        return false;
    // Three bytes per pixel, the row layout libjpeg reads with input_components 3 and JCS_RGB.
    const QImage rgb = imagem.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info;
    ErroJpeg erro;
    info.err = jpeg_std_error(&erro.padrao);
    erro.padrao.error_exit = SaltaNoErro;
    erro.padrao.output_message = SemMensagem;
    // Allocated by libjpeg through jpeg_mem_dest, and freed on both the error path and the success
    // path.
    unsigned char *saida = nullptr;
    unsigned long tamanho = 0;
    jpeg_create_compress(&info);
    if (setjmp(erro.salto)) {
        jpeg_destroy_compress(&info);
        std::free(saida);
        return false;
    }
    jpeg_mem_dest(&info, &saida, &tamanho);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after the input description.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, qualidade, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW linha = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &linha, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied before the buffer is freed.
    dados = QByteArray(reinterpret_cast<const char *>(saida), qsizetype(tamanho));
    std::free(saida);
    return true;
}

QImage RedimensionaLanczos(const QImage &origem, int largura, int altura)
{
    if (origem.isNull() || largura <= 0 || altura <= 0)
        return QImage();
    // Opaque drawing: the colour of every pixel counts, whatever its alpha.
    const QImage fonte = origem.convertToFormat(QImage::Format_ARGB32);
    const auto horizontais = Pesos(fonte.width(), largura);
    const auto verticais = Pesos(fonte.height(), altura);

    // Rows first, then columns. A target row needs a few consecutive source
    // rows resampled across: they are kept in a ring of as many rows as the
    // widest column kernel, so the intermediate picture is never whole.
    const size_t largura3 = size_t(largura) * 3;
    // The widest vertical kernel. Shrinking 400 rows to 100 gives 24, so the ring holds 24
    // horizontally filtered rows.
    size_t taps = 1;
    for (const Contribuicao &c : verticais)
        taps = std::max(taps, c.pesos.size());
    std::vector<float> anel(taps * largura3);
    // -1 marks an empty slot, since no source row has that index.
    std::vector<int> linhaNoAnel(taps, -1);
    auto linhaHorizontal = [&](int sy) -> const float * {
        // Each target row's window is at most taps consecutive source rows, and the windows only
        // move forward, so rows of one window never evict each other and each row is filtered once
        // while it is in use.
        const size_t vaga = size_t(sy) % taps;
        float *saida = &anel[vaga * largura3];
        if (linhaNoAnel[vaga] == sy)
            return saida;
        const auto *linha = reinterpret_cast<const QRgb *>(fonte.constScanLine(sy));
        for (int x = 0; x < largura; ++x) {
            const Contribuicao &c = horizontais[x];
            float r = 0, g = 0, b = 0;
            for (size_t k = 0; k < c.pesos.size(); ++k) {
                const QRgb p = linha[c.inicio + int(k)];
                r += c.pesos[k] * float(qRed(p));
                g += c.pesos[k] * float(qGreen(p));
                b += c.pesos[k] * float(qBlue(p));
            }
            saida[x * 3] = r;
            saida[x * 3 + 1] = g;
            saida[x * 3 + 2] = b;
        }
        linhaNoAnel[vaga] = sy;
        return saida;
    };

    // Null when the allocation fails; the caller then sees a null picture.
    QImage destino(largura, altura, QImage::Format_RGB32);
    if (destino.isNull())
        return destino;
    std::vector<float> acumulado(largura3);
    for (int y = 0; y < altura; ++y) {
        const Contribuicao &c = verticais[y];
        std::fill(acumulado.begin(), acumulado.end(), 0.0f);
        for (size_t k = 0; k < c.pesos.size(); ++k) {
            const float w = c.pesos[k];
            const float *fonteLinha = linhaHorizontal(c.inicio + int(k));
            for (size_t i = 0; i < largura3; ++i)
                acumulado[i] += w * fonteLinha[i];
        }
        auto *linha = reinterpret_cast<QRgb *>(destino.scanLine(y));
        for (int x = 0; x < largura; ++x)
            linha[x] = qRgb(Canal(acumulado[x * 3]), Canal(acumulado[x * 3 + 1]), Canal(acumulado[x * 3 + 2]));
    }
    return destino;
}

QImage MontaTela(const QImage &imagem, int largura, int altura, const QColor &fundo)
{
    if (imagem.isNull() || largura <= 0 || altura <= 0)
        return QImage();
    QImage tela(largura, altura, QImage::Format_RGB32);
    if (tela.isNull())
        return tela;
    tela.fill(qRgb(fundo.red(), fundo.green(), fundo.blue()));

    // A picture wider or taller than the canvas is stretched over all of it;
    // else it keeps its size, centred (offsets rounded down).
    const bool estica = largura < imagem.width() || altura < imagem.height();
    const int w = estica ? largura : imagem.width();
    const int h = estica ? altura : imagem.height();
    const int esquerda = (largura - w) / 2;
    const int topo = (altura - h) / 2;
    // Even at its own size the picture goes through the resampler, which converts it to RGB32 and
    // drops alpha.
    const QImage desenho = RedimensionaLanczos(imagem, w, h);
    if (desenho.isNull())
        return QImage();
    for (int y = 0; y < h; ++y) {
        const auto *de = reinterpret_cast<const QRgb *>(desenho.constScanLine(y));
        auto *para = reinterpret_cast<QRgb *>(tela.scanLine(topo + y)) + esquerda;
        std::copy(de, de + w, para);
    }
    return tela;
}

} // namespace awresize

int RedimensionaImagem(QIODevice &Origem, QIODevice &Destino, int Largura, int Altura, cx::TColor CorFundo,
                       quint8 Tipo)
{
    // The canvas is bounded by the largest side JPEG can hold, so the final encoding is never
    // refused for its size.
    if (Largura <= 0 || Altura <= 0 || Largura > kLadoMaximoJPEG || Altura > kLadoMaximoJPEG)
        return 0;
    if (Tipo == 0)
        Tipo = awresize::TipoPelaAssinatura(Origem.peek(8));
    if (Tipo < 1 || Tipo > 4)
        return 0;
    try {
        const QImage imagem = CarregaImagem(Origem.readAll(), Tipo);
        if (imagem.isNull())
            return 0;

        const QImage tela = awresize::MontaTela(imagem, Largura, Altura, cx::ParaQColor(CorFundo, QColor(Qt::black)));
        if (tela.isNull())
            return 0;

        QByteArray jpeg;
        if (!awresize::GravaJPEG(tela, kQualidade, jpeg))
            return 0;
        // 1 only when every byte was written; a short write answers 0.
        return Destino.write(jpeg) == jpeg.size() ? 1 : 0;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}
