#pragma once
// Hands the recorded-control mapping (framework/ControlesTela.h) the classes
// of this layer: TDatePicker, TEditSelRegistro, the grids TDBGrid and
// TcxGridDBTableView, and TDataSource. A program whose screens record their
// configuration calls it once before the first recording or restore; calling
// it again changes nothing.
void InstalaControlesTela();
