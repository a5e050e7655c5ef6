#pragma once
// Text, mask, registration-number, rounding, SQL-text, dataset, dialog and
// process-memory routines of BrevikUtils. They keep no state.
//
// SQL text builders: every text value goes through rtl::QuotedStr (embedded
// quotes doubled) and every value written without quotes must read as a
// number, else rtl::EConvertError is raised with a message naming the value;
// an outside text can never change the statement.

#include "platform/data/DBClient.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Dialogs.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// ---------------------------------------------------------------- text
// Trims; drops a leading and a trailing ","; trims again.
QString RemoveVirgulasExtremas(const QString &Texto);
// Replaces every non-overlapping occurrence (case-sensitive, left to right).
void SubstituiTexto(const QString &Procurado, const QString &Novo, QString &Texto);
QString BooleanoParaTexto(bool Valor);            // "True" / "False"
bool TextoParaBooleano(const QString &Texto);     // true only for "True"
QString ValorOuMenosUm(const QString &Texto);     // "-1" for a blank text
// Parts between separators; a trailing separator adds no empty part. The
// second argument is not used (kept for the callers' signature).
QStringList QuebraTexto(const QString &Texto, const QString &Texto2, const QString &Separador);
// The Posicao-th field (from 1) between separator characters; "" when none.
QString ExtraiCampo(const QString &Texto, int Posicao, QChar Separador);
int QuantidadeCampos(const QString &Texto, const QString &Caractere);
QString RemoveEspacosDuplos(const QString &Texto, bool Trim);
QString RemoveAcentos(const QString &Texto);
// Idioma 1: Portuguese names, 2: Spanish names, other: "".
QString NomeDiaSemana(int Idioma, TDateTime Data);
bool MarcaConfere(const QString &Marca, bool ConsideraFiat);

// ---------------------------------------------------------------- masks, CNPJ, CPF
QString AplicaMascara(const QString &Texto, const QString &Mascara);
QString AplicaMascaraDireita(const QString &Texto, const QString &Mascara);
QString SomenteDigitos(const QString &Texto);     // removes ".", "-" and "/"
QString NormalizaCNPJ(const QString &Texto);
QString FormataCNPJ(const QString &Texto);
QString FormataCPF(const QString &Texto);
// Check digits of a CNPJ (after left padding with zeros to 14). The empty
// text and a text of one repeated character are refused.
bool ValidaCNPJ(const QString &Texto);

// ---------------------------------------------------------------- rounding and money
// round(v / 10^e + 10^e * 0.0001) * 10^e, halves to even: with e = -2 a half
// cent goes up (2.345 -> 2.35, -2.345 -> -2.34).
double ArredondaValor(int Expoente, double Valor);
double ArredondaMeioParaPar(int Decimais, double Valor, double Tolerancia);
// Truncation towards zero on the value's decimal text; keeps the sign of
// values between -1 and 0; a value whose text needs an exponent gives 0.
double CortaDecimais(int Decimais, double Valor);
double TruncaDecimais(int Decimais, double Valor);
double TruncaValor(int Decimais, double Valor);
// Rounding kinds: "A" half to even at two decimals, "P" half cent up, other
// kinds cut after two decimals.
double CalculaPercentual(const QString &Tipo, double Valor, double Percentual);
double CalculaParcela(int Parcelas, const QString &Tipo, double Valor);
double CalculaDiferencaParcelas(int Parcelas, const QString &Tipo, double Total, double Parcela);

// ---------------------------------------------------------------- SQL text
// One value of an insert's values list, followed by ",": "NULL," for an empty
// value; by the first letter of the kind: "A" quoted text, "D" a date text
// (short date format) as DataPSql, "F" a decimal text in the Brazilian form
// ("1.234,56" -> "1234.56,"), "N" a number as it is; other kinds "".
QString ValorParaSQL(const QString &Valor, const QString &Tipo, const QString &BancoDados);
// Condition "Campo in (...)" from a comma list, at most Grupo values per IN
// list, the lists joined by "or". With Aspas every value is quoted.
QString MontaListaIn(const QString &Campo, const QString &Lista, int Grupo, bool Aspas);
// Filter on pairs "empresa.revenda" separated by ",". Opcao 0: one condition
// per pair; 1: companies in a list; 2: one dealership list per run of the same
// company (at most 900 per list). An item without "." is a company alone (its
// dealership is -1).
QString MontaFiltroEmpresaRevenda(const QString &Lista, const QString &CampoEmpresa,
                                  const QString &CampoRevenda, int Opcao);
// "((F1 = a and F2 = b ) or ( F1 = c and F2 = d))" from the comma text "a.b,c.d".
QString MontaFiltroChaves(const QStringList &Campos, const QString &Lista);

// ---------------------------------------------------------------- datasets and JSON
// A new client dataset (owned by the caller) with the fields of Origem (name,
// type, size) and a copy of every record, values copied by field name; the
// copy is left on its first record and Origem at its end. False on any error;
// Destino then holds what was copied so far.
bool CopiaDataSet(std::unique_ptr<TClientDataSet> &Destino, TDataSet *Origem);
// Reads the JSON object written for GravaBanco: Tabela := "tabela", Where :=
// "where" ("" when absent), Acao := "acao" ("" when absent), and the rows of
// "dataset" into a new client dataset (owned by the caller). The text is read
// as Unicode: accented letters stay as they are, escaped or not. A text that
// is not a JSON object raises rtl::EConvertError.
void JSONParaDataSet(const QString &Json, std::unique_ptr<TClientDataSet> &DataSet, QString &Tabela,
                     QString &Where, QString &Acao);
// Loads a JSON array of objects into DataSet (nothing for an empty text). With
// Definicoes the fields are those; otherwise one field per key, in the order
// the keys first appear: texts ftString (size of the longest), whole numbers
// ftInteger/ftLargeint, other numbers ftFloat, booleans ftBoolean, objects
// and arrays ftMemo (their JSON text); a column of mixed kinds becomes text.
// Values go to fields by name. The loaded rows are the dataset's base data
// (no pending changes).
void PreencheDataSetJSON(TClientDataSet *DataSet, const QString &JsonArray,
                         const TFieldDefs *Definicoes = nullptr);

// ---------------------------------------------------------------- dialog
// Message box with Portuguese caption and button captions, through the
// dialog service; answers the modal result.
int MensagemTraduzida(const QString &Mensagem, ui::TMsgDlgType Tipo, ui::TMsgDlgButtons Botoes);

// ---------------------------------------------------------------- process memory
// Resident set of the process in KiB (from /proc); 0 when it cannot be read.
qint64 MemoriaUsadaKB();
// Gives freed heap memory back to the system (malloc_trim), ignoring errors,
// then lets the user interface process its pending events.
void LiberaMemoria();

// ---------------------------------------------------------------- stored password
// Tables of the scrambled password file. The writer of that file uses the
// same tables: the last character's position in Alfabeto1 (1-based) is the
// password length k (at most 40); Posicoes are the 40 marked positions (1 to
// 254, listed ascending), read from the highest down with a counter 40, 39,
// ... 1, a position contributing when k >= its counter; the character there
// has a rank r (1..94) in Alfabeto2 and stands for Caracteres[r - 1].
namespace EmbaralhamentoSenha {
extern const QString Alfabeto1;
extern const QString Alfabeto2;
extern const QString Caracteres;
extern const std::array<int, 40> Posicoes;
}
QString DesembaralhaTexto(const QString &Texto);
