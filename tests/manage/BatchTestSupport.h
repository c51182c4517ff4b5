// What the batch dialogs' tests share: the effect service, the user's input into fields, boxes
// and lists, and records made as the program makes them.
#pragma once
#include "effects/EffectSrv.h"
#include "effects/framework/EffectParamBlock.h"
#include "manage/batch/BatchAction.h"
#include "model/picture/Effect.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <functional>
#include <memory>
#include <string>

namespace batchtest {

class BatchTest : public dialogtest::DialogTest {
protected:
    static void SetUpTestSuite()
    {
        DialogTest::SetUpTestSuite();
        effects = new EffectSrv;
    }
    static void TearDownTestSuite()
    {
        delete effects;
        effects = nullptr;
        DialogTest::TearDownTestSuite();
    }

    // A new effect record: a copy of the effect's block.
    static BatchAction effectRecord(int id)
    {
        std::unique_ptr<PM::Effect> effect(effects->createEffect(id, -1));
        const uint8_t* block = effect->paramBlock();
        return BatchAction::fromBytes(block, std::size_t(readBlockInt(block)));
    }
    // Replaces a field's text as the user does: click, select all, type.
    static void retype(TCustomEdit& field, const std::string& text)
    {
        click(field);
        pmtest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        pmtest::keyClick(field, Qt::Key_Backspace);
        type(field, text);
    }
    // A click on a check box's or radio button's box.
    static void tick(TWinControl& control) { pmtest::mouseClick(control, TPoint(6, control.Height() / 2)); }
    // Closes a dialog a failed check left open.
    template <class Dialog>
    static std::function<bool()> closer(Dialog& dialog)
    {
        return [&dialog] {
            const bool open = dialog.Modal() && dialog.ModalResult() == mrNone;
            if (open)
                dialog.SetModalResult(mrCancel);
            return open;
        };
    }

    static inline EffectSrv* effects = nullptr;
};

} // namespace batchtest
