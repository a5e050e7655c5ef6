// Image resizer: type by the first bytes, the picture centred or stretched on
// the canvas of the fill colour, the Lanczos resampler, JPEG quality 80, and
// the failures that leave the target stream untouched.
#include "components/AwResizeImage.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <cstdlib>

namespace {

const QRgb kVermelho = qRgb(255, 0, 0);
const QRgb kAzul = qRgb(0, 0, 255);
// Blue as the DMS stores colours (blue, green, red byte order).
constexpr cx::TColor kFundoAzul = cx::clBlue;

QImage Liso(int w, int h, QRgb cor)
{
    QImage im(w, h, QImage::Format_RGB32);
    im.fill(cor);
    return im;
}

QByteArray Codifica(const QImage &im, const char *formato)
{
    QByteArray dados;
    QBuffer b(&dados);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(im.save(&b, formato)) << formato;
    return dados;
}

// A GIF of one colour written by hand (Qt reads GIF but does not write it):
// two-colour palette, LZW codes of three bits with a clear code before every
// two pixels, so that the code size never grows.
QByteArray GifLiso(int w, int h, QRgb cor)
{
    QByteArray g("GIF89a");
    auto le16 = [&](int v) {
        g.append(char(v & 0xFF));
        g.append(char((v >> 8) & 0xFF));
    };
    le16(w);
    le16(h);
    g.append(char(0x80)); // global palette of two colours
    g.append(char(0));
    g.append(char(0));
    g.append(char(qRed(cor))).append(char(qGreen(cor))).append(char(qBlue(cor)));
    g.append(char(0)).append(char(0)).append(char(0));
    g.append(char(0x2C));
    le16(0);
    le16(0);
    le16(w);
    le16(h);
    g.append(char(0));
    g.append(char(2)); // LZW minimum code size
    QByteArray bits;
    quint32 acumulado = 0;
    int nbits = 0;
    auto emite = [&](int codigo) {
        acumulado |= quint32(codigo) << nbits;
        nbits += 3;
        while (nbits >= 8) {
            bits.append(char(acumulado & 0xFF));
            acumulado >>= 8;
            nbits -= 8;
        }
    };
    const int total = w * h;
    for (int i = 0; i < total; ++i) {
        if (i % 2 == 0)
            emite(4); // clear
        emite(0);     // palette entry 0
    }
    emite(5); // end of information
    if (nbits > 0)
        bits.append(char(acumulado & 0xFF));
    for (int i = 0; i < bits.size(); i += 255) {
        const QByteArray bloco = bits.mid(i, 255);
        g.append(char(bloco.size()));
        g.append(bloco);
    }
    g.append(char(0));
    g.append(char(0x3B));
    return g;
}

struct Resultado
{
    int retorno = -1;
    QByteArray destino;
    QImage imagem;
};

Resultado Redimensiona(const QByteArray &origem, int w, int h, cx::TColor fundo, quint8 tipo)
{
    QBuffer o;
    o.setData(origem);
    o.open(QIODevice::ReadOnly);
    Resultado r;
    QBuffer d(&r.destino);
    d.open(QIODevice::WriteOnly);
    r.retorno = RedimensionaImagem(o, d, w, h, fundo, tipo);
    if (!r.destino.isEmpty()) {
        EXPECT_TRUE(awresize::LeJPEG(r.destino, r.imagem));
    }
    return r;
}

// Within what JPEG keeps of a flat colour.
bool Perto(QRgb a, QRgb b, int tolerancia = 40)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerancia && std::abs(qGreen(a) - qGreen(b)) <= tolerancia
        && std::abs(qBlue(a) - qBlue(b)) <= tolerancia;
}

} // namespace

TEST(ImagemRedimensiona, PictureThatFitsIsCentredAtItsOwnSizeOnTheFill)
{
    const Resultado r = Redimensiona(Codifica(Liso(100, 50, kVermelho), "PNG"), 200, 200, kFundoAzul, 4);
    ASSERT_EQ(r.retorno, 1);
    ASSERT_TRUE(r.destino.startsWith(QByteArray("\xFF\xD8\xFF", 3)));
    ASSERT_EQ(r.imagem.size(), QSize(200, 200));
    // Red from (50, 75) to (149, 124); points 3 pixels in from each edge are
    // red, 3 pixels out are blue (JPEG blurs the edge itself).
    const struct
    {
        int x, y;
        QRgb cor;
    } pontos[] = {
        {53, 78, kVermelho},   {146, 78, kVermelho}, {53, 121, kVermelho}, {146, 121, kVermelho},
        {100, 100, kVermelho}, {47, 100, kAzul},     {152, 100, kAzul},    {100, 72, kAzul},
        {100, 127, kAzul},     {0, 0, kAzul},        {199, 199, kAzul},    {5, 190, kAzul},
    };
    for (const auto &p : pontos) {
        const QRgb lido = r.imagem.pixel(p.x, p.y);
        EXPECT_TRUE(Perto(lido, p.cor)) << p.x << "," << p.y << " read " << std::hex << lido;
    }
}

TEST(ImagemRedimensiona, CanvasPlacesThePictureExactly)
{
    const struct
    {
        int w, h, larguraTela, alturaTela;
        QRect esperado;
    } casos[] = {
        {100, 50, 200, 200, QRect(50, 75, 100, 50)},
        {101, 51, 200, 200, QRect(49, 74, 101, 51)},  // half the leftover, rounded down
        {200, 200, 200, 200, QRect(0, 0, 200, 200)},
        {300, 50, 200, 200, QRect(0, 0, 200, 200)},   // wider: stretched over everything
        {50, 300, 200, 200, QRect(0, 0, 200, 200)},   // taller: the same
        {201, 10, 200, 200, QRect(0, 0, 200, 200)},
    };
    for (const auto &c : casos) {
        const QImage tela = awresize::MontaTela(Liso(c.w, c.h, kVermelho), c.larguraTela, c.alturaTela, QColor(Qt::blue));
        ASSERT_EQ(tela.size(), QSize(c.larguraTela, c.alturaTela));
        int dentro = 0;
        for (int y = 0; y < tela.height(); ++y)
            for (int x = 0; x < tela.width(); ++x) {
                const bool esperaVermelho = c.esperado.contains(x, y);
                if (tela.pixel(x, y) != (esperaVermelho ? kVermelho : kAzul)) {
                    ADD_FAILURE() << c.w << "x" << c.h << " at " << x << "," << y;
                    return;
                }
                dentro += esperaVermelho;
            }
        EXPECT_EQ(dentro, c.esperado.width() * c.esperado.height());
    }
}

TEST(ImagemRedimensiona, WiderPictureIsStretchedOverTheWholeCanvas)
{
    const Resultado r = Redimensiona(Codifica(Liso(300, 50, kVermelho), "PNG"), 200, 200, kFundoAzul, 0);
    ASSERT_EQ(r.retorno, 1);
    ASSERT_EQ(r.imagem.size(), QSize(200, 200));
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 199), QPoint(199, 199), QPoint(100, 100)})
        EXPECT_TRUE(Perto(r.imagem.pixel(p), kVermelho)) << p.x() << "," << p.y();
}

TEST(ImagemRedimensiona, EveryTypeIsToldByItsFirstBytesAndDrawn)
{
    QByteArray jpeg;
    ASSERT_TRUE(awresize::GravaJPEG(Liso(100, 50, kVermelho), 90, jpeg));
    const struct
    {
        const char *nome;
        QByteArray dados;
        quint8 tipo;
    } casos[] = {
        {"BMP", Codifica(Liso(100, 50, kVermelho), "BMP"), 1},
        {"GIF", GifLiso(100, 50, kVermelho), 2},
        {"JPEG", jpeg, 3},
        {"PNG", Codifica(Liso(100, 50, kVermelho), "PNG"), 4},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(awresize::TipoPelaAssinatura(c.dados.left(8)), c.tipo) << c.nome;
        for (quint8 tipo : {quint8(0), c.tipo}) {
            const Resultado r = Redimensiona(c.dados, 200, 200, kFundoAzul, tipo);
            ASSERT_EQ(r.retorno, 1) << c.nome << " type " << int(tipo);
            ASSERT_EQ(r.imagem.size(), QSize(200, 200)) << c.nome;
            // Drawn, not a plain canvas: red in the middle, blue around.
            EXPECT_TRUE(Perto(r.imagem.pixel(100, 100), kVermelho)) << c.nome << std::hex << r.imagem.pixel(100, 100);
            EXPECT_TRUE(Perto(r.imagem.pixel(10, 10), kAzul)) << c.nome;
        }
    }
}

TEST(ImagemRedimensiona, FailuresAnswerZeroAndLeaveTheTargetUntouched)
{
    const QByteArray png = Codifica(Liso(10, 10, kVermelho), "PNG");
    QByteArray truncado = png.left(png.size() / 2);
    const struct
    {
        const char *caso;
        QByteArray dados;
        int w, h;
        quint8 tipo;
    } casos[] = {
        {"unknown first bytes", QByteArray("XYZ not a picture at all"), 20, 20, 0},
        {"empty stream", QByteArray(), 20, 20, 0},
        {"PNG cut in half", truncado, 20, 20, 0},
        {"PNG read as JPEG", png, 20, 20, 3},
        {"PNG read as bitmap", png, 20, 20, 1},
        {"JPEG signature, no picture", QByteArray("\xFF\xD8\xFF\xE0garbage", 11), 20, 20, 0},
        {"GIF signature, no picture", QByteArray("GIF89a"), 20, 20, 0},
        {"unknown type number", png, 20, 20, 7},
        {"width 0", png, 0, 20, 4},
        {"negative height", png, 20, -5, 4},
    };
    for (const auto &c : casos) {
        QBuffer o;
        o.setData(c.dados);
        o.open(QIODevice::ReadOnly);
        QByteArray destino("antes");
        QBuffer d(&destino);
        d.open(QIODevice::Append);
        EXPECT_EQ(RedimensionaImagem(o, d, c.w, c.h, kFundoAzul, c.tipo), 0) << c.caso;
        EXPECT_EQ(destino, QByteArray("antes")) << c.caso;
    }
}

// A few bytes claiming 20000 x 20000 pixels: refused before decoding, as
// Qt's own readers refuse pictures beyond their allocation limit.
TEST(ImagemRedimensiona, JpegClaimingAHugeSizeIsRefused)
{
    QByteArray jpeg;
    ASSERT_TRUE(awresize::GravaJPEG(Liso(8, 8, kVermelho), 80, jpeg));
    const int sof = int(jpeg.indexOf(QByteArray("\xFF\xC0", 2)));
    ASSERT_GT(sof, 0);
    // FF C0, length (2), precision (1), height (2), width (2).
    for (int i : {sof + 5, sof + 7}) {
        jpeg[i] = char(20000 >> 8);
        jpeg[i + 1] = char(20000 & 0xFF);
    }
    QImage lida;
    EXPECT_FALSE(awresize::LeJPEG(jpeg, lida));
    const Resultado r = Redimensiona(jpeg, 20, 20, kFundoAzul, 0);
    EXPECT_EQ(r.retorno, 0);
    EXPECT_TRUE(r.destino.isEmpty());
}

TEST(ImagemRedimensiona, SourceIsReadFromItsCurrentPositionAndTypeTestPutsItBack)
{
    QByteArray dados("prefixo-");
    dados += Codifica(Liso(100, 50, kVermelho), "PNG");
    QBuffer o;
    o.setData(dados);
    o.open(QIODevice::ReadOnly);
    QByteArray destino;
    QBuffer d(&destino);
    d.open(QIODevice::WriteOnly);
    // From the start the bytes are no picture: nothing read past them.
    EXPECT_EQ(RedimensionaImagem(o, d, 200, 200, kFundoAzul, 0), 0);
    EXPECT_EQ(o.pos(), 0);
    o.seek(8);
    EXPECT_EQ(RedimensionaImagem(o, d, 200, 200, kFundoAzul, 0), 1);
    EXPECT_FALSE(destino.isEmpty());
}

TEST(ImagemRedimensiona, SystemFillColourIsResolved)
{
    const Resultado r = Redimensiona(Codifica(Liso(10, 10, kVermelho), "PNG"), 100, 100, cx::clBtnFace, 4);
    ASSERT_EQ(r.retorno, 1);
    const QColor esperado = cx::ParaQColor(cx::clBtnFace);
    EXPECT_TRUE(Perto(r.imagem.pixel(2, 2), esperado.rgb(), 8));
}

// The first luminance quantisation value of the written JPEG: the standard
// table's 16 scaled by the quality (quality 80: 16 * 40% = 6; 75 would give 8).
TEST(ImagemRedimensiona, JpegIsWrittenAtQuality80)
{
    const Resultado r = Redimensiona(Codifica(Liso(10, 10, kVermelho), "PNG"), 32, 32, kFundoAzul, 4);
    ASSERT_EQ(r.retorno, 1);
    const int dqt = int(r.destino.indexOf(QByteArray("\xFF\xDB", 2)));
    ASSERT_GT(dqt, 0);
    // FF DB, length (2 bytes), precision/table id, then 64 values.
    EXPECT_EQ(quint8(r.destino.at(dqt + 4)), 0);
    EXPECT_EQ(quint8(r.destino.at(dqt + 5)), 6);
}

TEST(ImagemRedimensiona, LanczosKeepsOwnSizeFlatColoursAndAveragesWhenShrinking)
{
    // At its own size the kernel touches only the pixel itself.
    QImage ruido(17, 9, QImage::Format_RGB32);
    for (int y = 0; y < ruido.height(); ++y)
        for (int x = 0; x < ruido.width(); ++x)
            ruido.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13) % 256));
    EXPECT_EQ(awresize::RedimensionaLanczos(ruido, 17, 9), ruido);

    // Weights sum to one: a flat colour stays flat at any size, edges included.
    const QRgb cor = qRgb(200, 120, 40);
    for (const QSize alvo : {QSize(3, 5), QSize(40, 7), QSize(1, 1), QSize(250, 251)}) {
        const QImage r = awresize::RedimensionaLanczos(Liso(31, 17, cor), alvo.width(), alvo.height());
        ASSERT_EQ(r.size(), alvo);
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x)
                ASSERT_TRUE(Perto(r.pixel(x, y), cor, 1)) << alvo.width() << "x" << alvo.height();
    }

    // A one-pixel checkerboard shrunk four times is grey: the kernel widens
    // with the reduction instead of picking every fourth pixel.
    QImage xadrez(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            xadrez.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage reduzido = awresize::RedimensionaLanczos(xadrez, 16, 16);
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 14; ++x)
            ASSERT_TRUE(Perto(reduzido.pixel(x, y), qRgb(128, 128, 128), 20)) << x << "," << y;
}
