// The image resizer against the bare equivalents of the same run: our Lanczos
// resampler beside Qt's smooth scaling of the same 1600 x 1200 photo-like
// picture to 800 x 600 and to 3200 x 2400, and the whole RedimensionaImagem
// (JPEG in, canvas, JPEG out) beside Qt's JPEG reader, smooth scaling and
// JPEG writer doing the same work.
//
//   build-x/bench/imagem_bench --benchmark_min_time=1
#include "bench_opcoes.h"
#include "components/AwResizeImage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

const QImage &Foto()
{
    static const QImage foto = [] {
        QImage im(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                im.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (x * y / 97) % 256));
        return im;
    }();
    return foto;
}

const QByteArray &FotoJPEG()
{
    static const QByteArray jpeg = [] {
        QByteArray dados;
        awresize::GravaJPEG(Foto(), 90, dados);
        return dados;
    }();
    return jpeg;
}

void Lanczos(benchmark::State &state)
{
    const int fator = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(awresize::RedimensionaLanczos(Foto(), 1600 * fator / 2, 1200 * fator / 2));
}

void QtSuave(benchmark::State &state)
{
    const int fator = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Foto().scaled(1600 * fator / 2, 1200 * fator / 2, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation));
}

void Redimensiona(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer origem;
        origem.setData(FotoJPEG());
        origem.open(QIODevice::ReadOnly);
        QByteArray saida;
        QBuffer destino(&saida);
        destino.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(RedimensionaImagem(origem, destino, 800, 800, 0, 3));
    }
}

void QtEquivalente(benchmark::State &state)
{
    for (auto _ : state) {
        const QImage foto = QImage::fromData(FotoJPEG(), "JPG");
        QImage tela(800, 800, QImage::Format_RGB32);
        tela.fill(Qt::black);
        QPainter p(&tela);
        p.drawImage(QRect(0, 0, 800, 800), foto.scaled(800, 800, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        p.end();
        QByteArray saida;
        QBuffer destino(&saida);
        destino.open(QIODevice::WriteOnly);
        tela.save(&destino, "JPG", 80);
        benchmark::DoNotOptimize(saida);
    }
}

} // namespace

BENCHMARK(Lanczos)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(QtSuave)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(Redimensiona)->Unit(benchmark::kMillisecond);
BENCHMARK(QtEquivalente)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bench::LeLinhaComando(argc, argv,
                          {QStringLiteral("Redimensionamento de imagens (Lanczos e RedimensionaImagem) contra a"
                                          " escala suave e o JPEG do Qt.")});
    QGuiApplication app(argc, argv);
    FotoJPEG(); // the pictures are made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
