// Canvas actions: drawing on the current canvas slot, showing and hiding it,
// and reading back pixels and text sizes. Colours arrive as the integers the
// author stored (Windows colours, system colours with the top bit set). All
// of them continue the script.
#include <optional>

#include "display/Canvases.h"
#include "script/ActionContext.h"
#include "script/ActionTable.h"
#include "script/ScriptRunner.h"
#include "package/uZPF.h"

namespace vz {

namespace {

using R = ControlResult;
// Every handler in this file returns this value, so canvas actions never change the script's flow.
constexpr R kGo = R::Continue;

// Reinterprets the signed slot bits unchanged: a stored -2147483633 becomes 0x8000000F, keeping
// the top bit that marks a system colour; an empty slot gives 0.
uint32_t Colour(const ActionSlots& p, int n) {
    return static_cast<uint32_t>(p.Int(n));
}

// Stores a measured value; nothing when there is no variable or no value
// (an empty slot measures nothing).
template <typename T>
void Store(ActionContext& z, int32_t varPos, const std::optional<T>& value) {
    // -1 is VarPos's answer for an empty slot; an empty optional means the canvases produced no
    // measurement.
    if (varPos == -1 || !value) return;
    // VariableAt can return null for a position that names no variable; the measured value is
    // narrowed to int32_t before assignment.
    if (TZunaVariable* v = z.runner.VariableAt(varPos)) z.runner.AssignVariable(*v, int32_t(*value));
}

R SetPen(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // The pen colour comes from P1 as raw bits; the other three slots are read as integers, so
    // empty ones arrive as 0.
    z.canvases.SetPen(Colour(p, 1), p.Int(2), p.Int(3), p.Int(4));
    return kGo;
}

R SetBrush(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.SetBrush(Colour(p, 1), p.Int(2));
    return kGo;
}

R SetFont(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.SetFont(p.Text(1), Colour(p, 2), p.Int(3), p.Int(4));
    return kGo;
}

R DrawText(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.DrawText(p.Int(1), p.Int(2), p.Text(3));
    return kGo;
}

R FillRectangle(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.FillRectangle(p.Int(1), p.Int(2), p.Int(3), p.Int(4));
    return kGo;
}

R SetPixel(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.SetPixel(p.Int(1), p.Int(2), Colour(p, 3));
    return kGo;
}

R DrawLine(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.DrawLine(p.Int(1), p.Int(2), p.Int(3), p.Int(4));
    return kGo;
}

R ShowCanvas(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.ShowCanvas(p.Int(1), p.Int(2));
    return kGo;
}

R GetPixel(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // P3 holds the target variable and P1, P2 the pixel coordinates; with no variable the pixel is
    // never read.
    int32_t var = p.VarPos(3);
    if (var != -1) Store(z, var, z.canvases.GetPixel(p.Int(1), p.Int(2)));
    return kGo;
}

R ResizeCanvas(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.ResizeCanvas(p.Int(1), p.Int(2));
    return kGo;
}

R SetCanvasScript(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.SetCanvasScript(p.Int(1));
    return kGo;
}

R HideCanvas(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.canvases.HideCanvas();
    return kGo;
}

R DrawFrame(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // The package's animation list is passed so the frame can be looked up from the text in P3,
    // drawn at P1, P2 with P4 passed along.
    z.canvases.DrawAnimationFrame(p.Int(1), p.Int(2), z.package.Animations, p.Text(3), p.Int(4));
    return kGo;
}

R DrawRoundedRectangle(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.DrawRoundedRectangle(p.Int(1), p.Int(2), p.Int(3), p.Int(4));
    return kGo;
}

R NewCanvas(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.NewCanvas(p.Int(1), p.Int(2));
    return kGo;
}

R TextWidth(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // For TextWidth and TextHeight, P1 is the text and P2 the variable that receives the size.
    int32_t var = p.VarPos(2);
    if (var != -1) Store(z, var, z.canvases.TextWidth(p.Text(1)));
    return kGo;
}

R TextHeight(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int32_t var = p.VarPos(2);
    if (var != -1) Store(z, var, z.canvases.TextHeight(p.Text(1)));
    return kGo;
}

R SetKeyColour(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.SetKeyColour(Colour(p, 1));
    return kGo;
}

R FloodFill(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    z.canvases.FloodFill(p.Int(1), p.Int(2), Colour(p, 3));
    return kGo;
}

R ClearCanvas(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    z.canvases.ClearCanvas();
    return kGo;
}

R SelectCanvas(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Later drawing actions act on the canvas slot chosen here by the number in P1.
    z.canvases.SelectCanvas(p.Int(1));
    return kGo;
}

}  // namespace

// Registered after the pending, network, text, character and form groups, so any code shared with
// them points here; only the XML and flow groups can still replace these entries.
void RegisterCanvasActions(ActionTable& table) {
    table.Register(ActionCode::SetPen, SetPen);
    table.Register(ActionCode::SetBrush, SetBrush);
    table.Register(ActionCode::SetFont, SetFont);
    table.Register(ActionCode::DrawText, DrawText);
    table.Register(ActionCode::FillRectangle, FillRectangle);
    table.Register(ActionCode::SetPixel, SetPixel);
    // This code gets an explicit handler that continues, so Find returns non-null for it rather
    // than null.
    table.Register(ActionCode::ReservedDrawing, ActionNothing);
    table.Register(ActionCode::DrawLine, DrawLine);
    table.Register(ActionCode::ShowCanvas, ShowCanvas);
    table.Register(ActionCode::GetPixel, GetPixel);
    table.Register(ActionCode::ResizeCanvas, ResizeCanvas);
    table.Register(ActionCode::SetCanvasScript, SetCanvasScript);
    table.Register(ActionCode::HideCanvas, HideCanvas);
    table.Register(ActionCode::DrawFrame, DrawFrame);
    table.Register(ActionCode::DrawRoundedRectangle, DrawRoundedRectangle);
    table.Register(ActionCode::NewCanvas, NewCanvas);
    table.Register(ActionCode::TextWidth, TextWidth);
    table.Register(ActionCode::TextHeight, TextHeight);
    table.Register(ActionCode::SetKeyColour, SetKeyColour);
    table.Register(ActionCode::FloodFill, FloodFill);
    table.Register(ActionCode::ClearCanvas, ClearCanvas);
    table.Register(ActionCode::SelectCanvas, SelectCanvas);
}

}  // namespace vz
