// How long a custom form takes from Show Form to being on screen on the real
// desktop: a 40-control form (labels, edits, buttons, lists, check boxes,
// memos, bevels, a radio group and a picture), built beforehand as the
// package load does, then shown for the first time (which creates its
// controls) until the window server reports it exposed. Needs a display;
// run it under xvfb-run. Goal: median at most 30 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/ufmCustomForm.h"
#include "QtWindowBench.h"
#include "platform/qt/QtPlatform.h"

namespace {

// RunOnDesktop sets this while the benchmarks run and resets it to null afterwards. The benchmark
// dereferences it, so it works only inside RunOnDesktop.
vz::qt::QtPlatform* gDesktop = nullptr;

constexpr int kControls = 40;

// Serialises a form object followed by 40 controls into the definition bytes that Build reads.
// list owns every object and ptrs only borrows them; both live until WriteFormDefinition returns.
vz::Bytes FortyControlForm() {
    std::vector<std::unique_ptr<vz::TMyObject>> list;
    auto form = std::make_unique<vz::TMyForm>();
    form->Name = "Bench";
    // The caption is the window title that WaitUntilExposed looks for, so the two strings must
    // stay equal.
    form->Caption = "Form benchmark";
    form->Width = 640;
    form->Height = 480;
    form->Position = vz::fpoScreenCenter;
    list.push_back(std::move(form));
    for (int i = 0; i < kControls; ++i) {
        std::unique_ptr<vz::TMyObject> d;
        // The kind cycles with i % 10, so each of the ten kinds appears four times, and 9 falls to
        // the default, a picture.
        switch (i % 10) {
            case 0: { auto l = std::make_unique<vz::TMyLabel>(); l->Caption = "Label " + std::to_string(i); d = std::move(l); break; }
            case 1: { auto e = std::make_unique<vz::TMyEdit>(); e->Text = "text"; d = std::move(e); break; }
            case 2: { auto b = std::make_unique<vz::TMyButton>(); b->Caption = "Button"; d = std::move(b); break; }
            case 3: { auto c = std::make_unique<vz::TMyComboBox>(); c->Items = {"one", "two", "three"}; d = std::move(c); break; }
            case 4: { auto c = std::make_unique<vz::TMyCheckBox>(); c->Caption = "Check"; d = std::move(c); break; }
            case 5: { auto l = std::make_unique<vz::TMyListBox>(); l->Items = {"a", "b", "c", "d"}; d = std::move(l); break; }
            case 6: { auto m = std::make_unique<vz::TMyMemo>(); m->Lines = {"line 1", "line 2"}; d = std::move(m); break; }
            case 7: d = std::make_unique<vz::TMyBevel>(); break;
            case 8: { auto r = std::make_unique<vz::TMyRadioGroup>(); r->Caption = "Pick"; r->Items = {"x", "y"}; d = std::move(r); break; }
            default: {
                auto img = std::make_unique<vz::TMyImage>();
                vz::WindowsBitmap bmp;
                bmp.width = bmp.height = 32;
                bmp.pixels.assign(32 * 32, 0xFF3366CCu);
                img->Image.Format = vz::TMyFormBackground::kBitmap;
                img->Image.Data = vz::EncodeWindowsBitmap(bmp);
                d = std::move(img);
                break;
            }
        }
        d->Name = "c" + std::to_string(i);
        // Five columns 125 pixels apart and eight rows 58 apart: i = 13 lands at Left 383, Top
        // 124. With sizes capped at 120 x 54, the last control ends at 628, 468, inside the 640 x
        // 480 form.
        d->Left = 8 + (i % 5) * 125;
        d->Top = 8 + (i / 5) * 58;
        d->Width = std::min(d->Width, 120);
        d->Height = std::min(d->Height, 54);
        list.push_back(std::move(d));
    }
    std::vector<const vz::TMyObject*> ptrs;
    for (const auto& d : list) ptrs.push_back(d.get());
    return vz::WriteFormDefinition(ptrs);
}

void BM_ShowFortyControlForm(benchmark::State& state) {
    // Built once before the loop; each iteration builds a fresh form from these bytes before its
    // timer starts.
    const vz::Bytes definition = FortyControlForm();
    for (auto _ : state) {
        auto form = std::make_unique<vz::TfmCustomForm>(gDesktop->Get());
        form->Build(definition);
        // Handles pending events before the timer starts, so earlier work is not counted in the
        // show time.
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form->ShowForm(vz::kShowNormal);
        QWindow* shown = vz::bench::WaitUntilExposed(QStringLiteral("Form benchmark"));
        double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!shown) {
            state.SkipWithError("the form never appeared");
            break;
        }
        state.SetIterationTime(seconds);
        form.reset();
        // Forces objects queued for later deletion to be destroyed now, so whatever the old form
        // left behind is gone before the next iteration shows a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Manual time reports only the SetIterationTime spans, from ShowForm to exposure. There are three
// shows per repetition and ten repetitions, and only the aggregates are printed.
BENCHMARK(BM_ShowFortyControlForm)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return vz::bench::RunOnDesktop(argc, argv, "bench_form_show", gDesktop);
}
