/*
 * Defines the form's lookup buttons: which statement each one runs, the titles it shows and the
 * field it fills. A table ties each button to a click handler and, for most, to a handler that
 * assigns its statement from a constant definition plus the session's company. An ordinary click
 * requires the worker record to be in edit, has the statement assigned and then opens the capture
 * dialog. The employee lookup adds its own handling of the contract, and the two entity lookups
 * build their statements in the click itself. The buttons respond only after connectLookups has
 * run.
 */
#include "UNmPesun.h"
#include "capture/DLLUFORM.h"
#include "data/DNmPesun.h"
#include "framework/ErrorDisplay.h"
#include "framework/HostApplication.h"
#include "kit/widgets/TVPField.h"

using namespace Qt::StringLiterals;

namespace {

// A lookup whose statement depends only on the company: its code is appended to the statement.
struct DefinicionBusqueda {
    // Must end in "COD_EMPR = ", since the company's digits are appended at the very end. Any
    // further condition has to stand before it, as in kEmpleado.
    QString sentencia;
    // One title for each selected column, in the order of the select list.
    QStringList titulos;
    // Columns of the statement whose values are taken from the chosen row.
    QStringList variables;
    // Fields of the worker record, matched by position with variables; both lists have the same
    // length in each definition.
    QStringList destino;
};

// These two strings stand before the definitions because objects in one source file are
// initialised in order, and the definitions copy kDescripcion.
const QString kDataBaseName = u"DBVelmar"_s;
const QString kDescripcion = u"Descripción"_s;

// The only definition that fills two fields, as an employee is chosen together with a contract.
// Contracts whose ind_acti is 'I' are left out, and so are those where it is null, since a
// comparison with null is not true in SQL.
const DefinicionBusqueda kEmpleado{
    u"SELECT a.cod_empl, a.nro_cont, b.ape_empl, b.nom_empl FROM nm_contr a, bi_emple b "
    u"WHERE b.cod_empr = a.cod_empr AND b.cod_empl = a.cod_empl   AND a.ind_acti <> 'I'   "
    u"AND a.cod_empr = "_s,
    {u"Identificación"_s, u"Contrato"_s, u"Apellidos"_s, u"Nombres"_s},
    {u"cod_empl"_s, u"nro_cont"_s},
    {u"COD_EMPL"_s, u"NRO_CONT"_s}};
// The code column and the field it fills have different names here: COD_TTRA goes with TIP_TRAB.
const DefinicionBusqueda kTipTrab{u"SELECT COD_TTRA, DES_TTRA FROM BI_TIPTR WHERE COD_EMPR = "_s,
                                  {u"Tipo"_s, kDescripcion},
                                  {u"COD_TTRA"_s},
                                  {u"TIP_TRAB"_s}};
// OCU_PACI appears in two roles: in the statement it is the description column, while as
// destination it is the worker's field paired with the code COD_OCUP.
const DefinicionBusqueda kOcupacion{u"SELECT COD_OCUP, OCU_PACI FROM BI_TIPOC WHERE COD_EMPR = "_s,
                                    {u"Código"_s, kDescripcion},
                                    {u"COD_OCUP"_s},
                                    {u"OCU_PACI"_s}};
const DefinicionBusqueda kTNomi{u"SELECT COD_TNOM, NOM_TNOM FROM NM_TNOMI WHERE COD_EMPR = "_s,
                                {u"Código"_s, kDescripcion},
                                {u"COD_TNOM"_s},
                                {u"COD_TNOM"_s}};
const DefinicionBusqueda kGrupoPrototipo{
    u"SELECT COD_GPRO, NOM_GPRO FROM NM_GPROT WHERE COD_EMPR = "_s,
    {u"Código"_s, kDescripcion},
    {u"COD_GPRO"_s},
    {u"COD_GPRO"_s}};
const DefinicionBusqueda kTipoContrato{
    u"SELECT TIP_CONT, DES_TICO FROM NM_DTCSU WHERE COD_EMPR = "_s,
    {u"Tipo Contrato"_s, kDescripcion},
    {u"TIP_CONT"_s},
    {u"TIP_CONT"_s}};
const DefinicionBusqueda kSituacionTrabajador{
    u"SELECT SIT_TRAB, DES_TRAB FROM NM_DSTSU WHERE COD_EMPR = "_s,
    {u"Situación del Trabajador"_s, kDescripcion},
    {u"SIT_TRAB"_s},
    {u"SIT_TRAB"_s}};
const DefinicionBusqueda kNivelEducativo{
    u"SELECT NIV_EDUC, DES_EDUC FROM NM_DNESU WHERE COD_EMPR = "_s,
    {u"Nivel Educatico"_s, kDescripcion},
    {u"NIV_EDUC"_s},
    {u"NIV_EDUC"_s}};
const DefinicionBusqueda kRelacionLaboral{
    u"SELECT REG_LABO, DES_LABO FROM NM_DRLSU WHERE COD_EMPR = "_s,
    {u"Régimen Laboral"_s, kDescripcion},
    {u"REG_LABO"_s},
    {u"REG_LABO"_s}};
const DefinicionBusqueda kConvenioTributacion{
    u"SELECT CON_DOTR, DES_DOTR FROM NM_DCESU WHERE COD_EMPR = "_s,
    {u"Convenio Tributación"_s, kDescripcion},
    {u"CON_DOTR"_s},
    {u"CON_DOTR"_s}};
const DefinicionBusqueda kSituacionEspecial{
    u"SELECT SIT_ESPT, DES_ESPT FROM NM_DSESU WHERE COD_EMPR = "_s,
    {u"Situacion Especial"_s, kDescripcion},
    {u"SIT_ESPT"_s},
    {u"SIT_ESPT"_s}};
const DefinicionBusqueda kTipoMarcacion{
    u"SELECT TIP_MARC, DES_MARC FROM NM_DTMSU WHERE COD_EMPR = "_s,
    {u"Tipo Marcación"_s, kDescripcion},
    {u"TIP_MARC"_s},
    {u"TIP_MARC"_s}};
const DefinicionBusqueda kCategoriaOcupacional{
    u"SELECT CAT_OCEM, DES_OCEM FROM NM_DCOSU WHERE COD_EMPR = "_s,
    {u"Categoria Ocupacional"_s, kDescripcion},
    {u"CAT_OCEM"_s},
    {u"CAT_OCEM"_s}};
const DefinicionBusqueda kPeriodicidadRemuneracion{
    u"SELECT PER_REMU, DES_REMU FROM NM_DPRSU WHERE COD_EMPR = "_s,
    {u"Periodicidad Remuneración"_s, kDescripcion},
    {u"PER_REMU"_s},
    {u"PER_REMU"_s}};
const DefinicionBusqueda kTipoPago{u"SELECT TIP_PAGO, DES_PAGO FROM NM_DTPSU WHERE COD_EMPR = "_s,
                                   {u"Tipo de Pago"_s, kDescripcion},
                                   {u"TIP_PAGO"_s},
                                   {u"TIP_PAGO"_s}};
// Reads the same third parties as kRucDere and differs only in the destination field; a change to
// the statement or titles of one probably belongs in both.
const DefinicionBusqueda kRucDede{
    u"SELECT COD_TERC, NOM_TERC, APE_TERC FROM GN_TERCE WHERE COD_EMPR = "_s,
    {u"Tercero"_s, u"Nombres"_s, u"Apellidos"_s},
    {u"COD_TERC"_s},
    {u"RUC_DEDE"_s}};
// The activity list is shared with kAceDere in the same way; only the destination tells them
// apart.
const DefinicionBusqueda kAceDede{u"SELECT COD_ACTI, DES_ACTI FROM NM_AEPER WHERE COD_EMPR = "_s,
                                  {u"Actividad"_s, kDescripcion},
                                  {u"COD_ACTI"_s},
                                  {u"ACE_DEDE"_s}};
const DefinicionBusqueda kRucDere{
    u"SELECT COD_TERC, NOM_TERC, APE_TERC FROM GN_TERCE WHERE COD_EMPR = "_s,
    {u"Tercero"_s, u"Nombres"_s, u"Apellidos"_s},
    {u"COD_TERC"_s},
    {u"RUC_DERE"_s}};
const DefinicionBusqueda kAceDere{u"SELECT COD_ACTI, DES_ACTI FROM NM_AEPER WHERE COD_EMPR = "_s,
                                  {u"Actividad"_s, kDescripcion},
                                  {u"COD_ACTI"_s},
                                  {u"ACE_DERE"_s}};

// The company is an integer of the session, written as its decimal digits.
QString empresa() { return QString::number(framework::HostApplication::instance().Tag()); }

// Replaces the whole configuration of the field, so nothing of an earlier statement remains. With
// company 7, kTipTrab gives "SELECT COD_TTRA, DES_TTRA FROM BI_TIPTR WHERE COD_EMPR = 7". The
// company is read on each call, so the statement follows the session.
void asignar(kit::TVPField& Sender, const DefinicionBusqueda& definicion) {
    Sender.SQL() = {definicion.sentencia + empresa()};
    Sender.Titulos() = definicion.titulos;
    Sender.Variables() = definicion.variables;
    Sender.Destino() = definicion.destino;
    Sender.SetDataBaseName(kDataBaseName);
}

using Click = void (TFrmNmPesun::*)();
using AssignSQL = void (TFrmNmPesun::*)(kit::TVPField&);

// Every lookup button with its handlers.
struct BotonBusqueda {
    // A pointer to a member of the generated form class, not to a widget: the table can be built
    // before any form exists, and each form resolves it to its own button.
    kit::TVPField* Ui::TFrmNmPesun::*boton;
    Click click;
    AssignSQL assignSQL;  // nullptr: the click builds the statement
};

using F = TFrmNmPesun;
using U = Ui::TFrmNmPesun;

// A button missing from this table gets no handler from connectLookups. The two rows with nullptr
// are the entity lookups, whose clicks write the statement through buscarEntidad.
const BotonBusqueda kBotones[] = {
    {&U::VPFEmpleado, &F::VPFEmpleadoClick, &F::VPFEmpleadoAssignSQL},
    {&U::VPFTipTrab, &F::VPFTipTrabClick, &F::VPFTipTrabAssignSQL},
    {&U::VPFOcupacion, &F::VPFOcupacionClick, &F::VPFOcupacionAssignSQL},
    {&U::VPFTNomi, &F::VPFTNomiClick, &F::VPFTNomiAssignSQL},
    {&U::VPFGrupoPrototipo, &F::VPFGrupoPrototipoClick, &F::VPFGrupoPrototipoAssignSQL},
    {&U::VPFldTipoContrato, &F::VPFldTipoContratoClick, &F::VPFldTipoContratoAssignSQL},
    {&U::VPFldSituacionTrabjador, &F::VPFldSituacionTrabjadorClick,
     &F::VPFldSituacionTrabjadorAssignSQL},
    {&U::VPFldNivelEducativo, &F::VPFldNivelEducativoClick, &F::VPFldNivelEducativoAssignSQL},
    {&U::VPFldRelacionLaboral, &F::VPFldRelacionLaboralClick, &F::VPFldRelacionLaboralAssignSQL},
    {&U::VPFldConvenioTributacion, &F::VPFldConvenioTributacionClick,
     &F::VPFldConvenioTributacionAssignSQL},
    {&U::VPFldSituacionEspecial, &F::VPFldSituacionEspecialClick,
     &F::VPFldSituacionEspecialAssignSQL},
    {&U::VPFidDTfTipoMarcacion, &F::VPFidDTfTipoMarcacionClick, &F::VPFidDTfTipoMarcacionAssignSQL},
    {&U::VPFldDtfCategoriaOcupacional, &F::VPFldDtfCategoriaOcupacionalClick,
     &F::VPFldDtfCategoriaOcupacionalAssignSQL},
    {&U::VPFldDtfPerioricidadRemuneracion, &F::VPFldDtfPerioricidadRemuneracionClick,
     &F::VPFldDtfPerioricidadRemuneracionAssignSQL},
    {&U::VPField1, &F::VPField1Click, &F::VPField1AssignSQL},
    {&U::VPFldcod_enti, &F::VPFldcod_entiClick, nullptr},
    {&U::VPFldRegPens, &F::VPFldRegPensClick, nullptr},
    {&U::VPFldRucDede, &F::VPFldRucDedeClick, &F::VPFldRucDedeAssignSQL},
    {&U::VPFldAceDede, &F::VPFldAceDedeClick, &F::VPFldAceDedeAssignSQL},
    {&U::VPFldRucDere, &F::VPFldRucDereClick, &F::VPFldRucDereAssignSQL},
    {&U::VPFldAceDere, &F::VPFldAceDereClick, &F::VPFldAceDereAssignSQL},
};

}  // namespace

// The callbacks copy the member pointers out of each entry and capture the form, which must
// outlive their use.
void TFrmNmPesun::connectLookups() {
    for (const BotonBusqueda& entrada : kBotones) {
        kit::TVPField* boton = this->*entrada.boton;
        // The button's click comes from the toolkit: what the lookup raises is shown here.
        boton->OnClick = [this, click = entrada.click](kit::TVPField&) {
            framework::ErrorDisplay::Run([this, click] { (this->*click)(); });
        };
        // Without this test a callback holding a null member pointer would be installed, and
        // calling it is undefined behaviour.
        if (entrada.assignSQL)
            boton->AssignSQL = [this, assignSQL = entrada.assignSQL](kit::TVPField& Sender) {
                (this->*assignSQL)(Sender);
            };
    }
}

// Common path of the ordinary lookups. Outside edit or insert the click does nothing, without a
// message, because the chosen value would have no open record to go to. The statement is assigned
// anew on each click, before the dialog opens.
void TFrmNmPesun::abrirBusqueda(kit::TVPField& boton) {
    if (!DtmNmPesun.QryNmPesun->Editing()) return;
    boton.DoAssignSQL();
    Captura->MostrarCapturaCampo(boton);
}

// The entity lookups keep their design-time titles, variables and destinations.
void TFrmNmPesun::buscarEntidad(kit::TVPField& boton, const QStringList& lineas) {
    // The old lines are cleared first, or each click would add another statement to the last.
    boton.SQL().clear();
    // The company is added only to a line equal to "WHERE COD_EMPR = ", trailing space included.
    // With company 7 it becomes "WHERE COD_EMPR = 7"; a line spelled otherwise passes unchanged
    // and would leave the condition without its value.
    for (const QString& linea : lineas)
        boton.SQL().append(linea == u"WHERE COD_EMPR = "_s ? linea + empresa() : linea);
    Captura->MostrarCapturaCampo(boton);
}

// Does not go through abrirBusqueda because it is limited to a record being inserted, not merely
// edited, and has to set the current contract aside while the dialog is open.
void TFrmNmPesun::VPFEmpleadoClick() {
    kit::SClientDataSet& registro = *DtmNmPesun.QryNmPesun;
    if (registro.State() != kit::TDataSetState::dsInsert) return;
    // The pair is checked as each half is written: a contract chosen before would not match
    // the next employee, so it makes way and comes back when nothing new is chosen.
    kit::SField& contrato = *DtmNmPesun.QryNmPesunNRO_CONT;
    // Only a complete pair is set aside; with either half null there is nothing to protect and the
    // contract is left alone.
    const bool previo = !DtmNmPesun.QryNmPesunCOD_EMPL->IsNull() && !contrato.IsNull();
    // Copied before Clear, which would otherwise lose the value to be put back.
    const QString contratoPrevio = contrato.AsString();
    if (previo) contrato.Clear();
    VPFEmpleado->DoAssignSQL();
    const bool elegido = Captura->MostrarCapturaCampo(*VPFEmpleado);
    // With employee 100 and contract A1, closing without a choice finds the contract null and
    // restores A1. Choosing employee 200 with contract B7 leaves B7 in place. The state is tested
    // again so that the old value is written only if the record is still being inserted.
    if (previo && contrato.IsNull() && !elegido && registro.State() == kit::TDataSetState::dsInsert)
        contrato.SetAsString(contratoPrevio);
}

// This and the other one-line click handlers differ only in the button they pass; the check for
// editing lies in abrirBusqueda.
void TFrmNmPesun::VPFTipTrabClick() { abrirBusqueda(*VPFTipTrab); }
void TFrmNmPesun::VPFOcupacionClick() { abrirBusqueda(*VPFOcupacion); }
void TFrmNmPesun::VPFTNomiClick() { abrirBusqueda(*VPFTNomi); }
void TFrmNmPesun::VPFGrupoPrototipoClick() { abrirBusqueda(*VPFGrupoPrototipo); }
void TFrmNmPesun::VPFldTipoContratoClick() { abrirBusqueda(*VPFldTipoContrato); }
void TFrmNmPesun::VPFldSituacionTrabjadorClick() { abrirBusqueda(*VPFldSituacionTrabjador); }
void TFrmNmPesun::VPFldNivelEducativoClick() { abrirBusqueda(*VPFldNivelEducativo); }
void TFrmNmPesun::VPFldRelacionLaboralClick() { abrirBusqueda(*VPFldRelacionLaboral); }
void TFrmNmPesun::VPFldConvenioTributacionClick() { abrirBusqueda(*VPFldConvenioTributacion); }
void TFrmNmPesun::VPFldSituacionEspecialClick() { abrirBusqueda(*VPFldSituacionEspecial); }
void TFrmNmPesun::VPFidDTfTipoMarcacionClick() { abrirBusqueda(*VPFidDTfTipoMarcacion); }
void TFrmNmPesun::VPFldDtfCategoriaOcupacionalClick() {
    abrirBusqueda(*VPFldDtfCategoriaOcupacional);
}
void TFrmNmPesun::VPFldDtfPerioricidadRemuneracionClick() {
    abrirBusqueda(*VPFldDtfPerioricidadRemuneracion);
}
// The button's name does not show its purpose: its statement comes from kTipoPago and its
// destination is TIP_PAGO.
void TFrmNmPesun::VPField1Click() { abrirBusqueda(*VPField1); }
void TFrmNmPesun::VPFldRucDedeClick() { abrirBusqueda(*VPFldRucDede); }
void TFrmNmPesun::VPFldAceDedeClick() { abrirBusqueda(*VPFldAceDede); }
void TFrmNmPesun::VPFldRucDereClick() { abrirBusqueda(*VPFldRucDere); }
void TFrmNmPesun::VPFldAceDereClick() { abrirBusqueda(*VPFldAceDere); }

// Enabled only while editing (and, for the EPS, while "Afiliado a EPS" is ticked).
void TFrmNmPesun::VPFldcod_entiClick() {
    // Opens without testing the edit state, relying on the button being disabled otherwise. The
    // company goes into the third line; the two after it narrow the list to entities of type APV
    // with COD_SUCU 0.
    buscarEntidad(*VPFldcod_enti, {u"SELECT COD_ENTI, NOM_ENTI, TIP_ENTI "_s, u"FROM NM_ENTID "_s,
                                   u"WHERE COD_EMPR = "_s, u"  AND TIP_ENTI IN ('APV')"_s,
                                   u"  AND COD_SUCU = 0"_s});
}

void TFrmNmPesun::VPFldRegPensClick() {
    // DISTINCT merges rows that repeat the same code and name, so an entity is offered once. The
    // type is filtered on but not selected, unlike in the lookup above.
    buscarEntidad(*VPFldRegPens,
                  {u"SELECT DISTINCT COD_ENTI, NOM_ENTI "_s, u"FROM NM_ENTID "_s,
                   u"WHERE COD_EMPR = "_s, u"  AND TIP_ENTI = 'AFP'"_s, u"  AND COD_SUCU = 0"_s});
}

// The handlers from here on only bind a field to its definition. They configure the Sender they
// receive, not a named button, so a change to a statement or destination belongs in the constant.
void TFrmNmPesun::VPFEmpleadoAssignSQL(kit::TVPField& Sender) { asignar(Sender, kEmpleado); }
void TFrmNmPesun::VPFTipTrabAssignSQL(kit::TVPField& Sender) { asignar(Sender, kTipTrab); }
void TFrmNmPesun::VPFOcupacionAssignSQL(kit::TVPField& Sender) { asignar(Sender, kOcupacion); }
void TFrmNmPesun::VPFTNomiAssignSQL(kit::TVPField& Sender) { asignar(Sender, kTNomi); }
void TFrmNmPesun::VPFGrupoPrototipoAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kGrupoPrototipo);
}
void TFrmNmPesun::VPFldTipoContratoAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kTipoContrato);
}
// The handler and button spell the name differently from the constant kSituacionTrabajador;
// connectLookups ties them through the table, so a rename must cover the table too.
void TFrmNmPesun::VPFldSituacionTrabjadorAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kSituacionTrabajador);
}
void TFrmNmPesun::VPFldNivelEducativoAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kNivelEducativo);
}
void TFrmNmPesun::VPFldRelacionLaboralAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kRelacionLaboral);
}
void TFrmNmPesun::VPFldConvenioTributacionAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kConvenioTributacion);
}
void TFrmNmPesun::VPFldSituacionEspecialAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kSituacionEspecial);
}
void TFrmNmPesun::VPFidDTfTipoMarcacionAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kTipoMarcacion);
}
void TFrmNmPesun::VPFldDtfCategoriaOcupacionalAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kCategoriaOcupacional);
}
void TFrmNmPesun::VPFldDtfPerioricidadRemuneracionAssignSQL(kit::TVPField& Sender) {
    asignar(Sender, kPeriodicidadRemuneracion);
}
void TFrmNmPesun::VPField1AssignSQL(kit::TVPField& Sender) { asignar(Sender, kTipoPago); }
void TFrmNmPesun::VPFldRucDedeAssignSQL(kit::TVPField& Sender) { asignar(Sender, kRucDede); }
void TFrmNmPesun::VPFldAceDedeAssignSQL(kit::TVPField& Sender) { asignar(Sender, kAceDede); }
void TFrmNmPesun::VPFldRucDereAssignSQL(kit::TVPField& Sender) { asignar(Sender, kRucDere); }
void TFrmNmPesun::VPFldAceDereAssignSQL(kit::TVPField& Sender) { asignar(Sender, kAceDere); }
