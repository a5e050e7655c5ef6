#!/usr/bin/env python3
"""Draws the glyph bitmaps of the grid button bar as PNG files.

Each button glyph holds two images side by side: the normal one and the
disabled one (the same drawing in grey). Run from this folder; only the
standard library is needed.
"""
import struct
import zlib

TRANSP = (0, 0, 0, 0)


def png(path, pixels):
    h = len(pixels)
    w = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


class Tela:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.p = [[TRANSP for _ in range(w)] for _ in range(h)]

    def ponto(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c + (255,) if len(c) == 3 else c

    def ret(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.ponto(x, y, c)

    def moldura(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.ponto(x, y0, c)
            self.ponto(x, y1, c)
        for y in range(y0, y1 + 1):
            self.ponto(x0, y, c)
            self.ponto(x1, y, c)

    def linha(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.ponto(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)


def cinza(c):
    if c[3] == 0:
        return c
    v = int(0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2])
    v = 128 + v // 3
    return (v, v, v, c[3])


def glifo(desenho, largura=16, altura=16):
    t = Tela(largura, altura)
    desenho(t)
    linhas = []
    for row in t.p:
        linhas.append(row + [cinza(c) for c in row])
    return linhas


PRETO = (40, 40, 40)
BRANCO = (255, 255, 255)
VERDE = (33, 115, 70)
AZUL = (30, 90, 180)
VERMELHO = (200, 40, 40)
AMARELO = (240, 200, 60)
CINZA = (120, 120, 120)


def d_default(t):  # list of layouts with a gear-like mark
    t.ret(1, 2, 12, 13, BRANCO)
    t.moldura(1, 2, 12, 13, PRETO)
    for y in (5, 8, 11):
        t.linha(3, y, 10, y, AZUL)
    t.ret(11, 9, 14, 14, AMARELO)
    t.moldura(11, 9, 14, 14, PRETO)


def d_excel(t):
    t.ret(1, 1, 14, 14, VERDE)
    t.moldura(1, 1, 14, 14, PRETO)
    t.linha(4, 4, 11, 11, BRANCO)
    t.linha(11, 4, 4, 11, BRANCO)
    t.linha(5, 4, 12, 11, BRANCO)
    t.linha(12, 4, 5, 11, BRANCO)


def d_html(t):
    t.ret(1, 1, 14, 14, BRANCO)
    t.moldura(1, 1, 14, 14, AZUL)
    t.linha(6, 4, 3, 8, AZUL)
    t.linha(3, 8, 6, 12, AZUL)
    t.linha(10, 4, 13, 8, AZUL)
    t.linha(13, 8, 10, 12, AZUL)
    t.linha(9, 3, 7, 13, VERMELHO)


def d_impressora(t):
    t.ret(4, 1, 11, 5, BRANCO)
    t.moldura(4, 1, 11, 5, PRETO)
    t.ret(1, 6, 14, 11, CINZA)
    t.moldura(1, 6, 14, 11, PRETO)
    t.ponto(12, 8, (60, 200, 60))
    t.ret(4, 10, 11, 14, BRANCO)
    t.moldura(4, 10, 11, 14, PRETO)


def d_imppopup(t):
    d_impressora(t)
    for i in range(3):
        t.linha(16 + i, 7 + i, 20 - i, 7 + i, PRETO)


def d_salvar(t):
    t.ret(1, 1, 14, 14, AZUL)
    t.moldura(1, 1, 14, 14, PRETO)
    t.ret(4, 2, 11, 6, BRANCO)
    t.ret(4, 9, 11, 14, CINZA)
    t.ret(9, 10, 10, 13, PRETO)


def d_restaurar(t):
    t.ret(1, 4, 14, 13, AMARELO)
    t.moldura(1, 4, 14, 13, PRETO)
    t.ret(1, 2, 6, 4, AMARELO)
    t.moldura(1, 2, 6, 4, PRETO)
    t.linha(5, 9, 10, 9, AZUL)
    t.linha(5, 9, 7, 7, AZUL)
    t.linha(5, 9, 7, 11, AZUL)


def d_agrupar(t):
    t.ret(2, 2, 13, 13, BRANCO)
    t.moldura(2, 2, 13, 13, PRETO)
    t.linha(5, 7, 10, 7, PRETO)
    t.linha(5, 8, 10, 8, PRETO)


def d_expandir(t):
    d_agrupar(t)
    t.linha(7, 5, 7, 10, PRETO)
    t.linha(8, 5, 8, 10, PRETO)


def d_grafico(t):
    t.linha(1, 1, 1, 14, PRETO)
    t.linha(1, 14, 14, 14, PRETO)
    t.ret(3, 8, 5, 13, VERMELHO)
    t.ret(7, 4, 9, 13, AZUL)
    t.ret(11, 10, 13, 13, VERDE)


def d_grids(t):
    t.ret(0, 0, 14, 11, BRANCO)
    t.moldura(0, 0, 14, 11, PRETO)
    t.linha(0, 3, 14, 3, PRETO)
    t.linha(0, 7, 14, 7, CINZA)
    t.linha(5, 0, 5, 11, CINZA)
    t.linha(10, 0, 10, 11, CINZA)


if __name__ == "__main__":
    for nome, d in [("DEFAULT", d_default), ("EXCEL", d_excel), ("HTML", d_html),
                    ("IMPRESSORA", d_impressora), ("SALVAR", d_salvar),
                    ("RESTAURAR", d_restaurar), ("AGRUPAR", d_agrupar),
                    ("EXPANDIR", d_expandir), ("GRAFICO", d_grafico)]:
        png(nome + ".png", glifo(d))
    png("IMPPOPUP.png", glifo(d_imppopup, 22, 16))
    t = Tela(15, 12)
    d_grids(t)
    png("GRIDS.png", t.p)
