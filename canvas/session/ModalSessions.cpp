// The modal sessions of a picture: effect, paint, text, crop and task-assistant page.
#include "canvas/session/ModalSessions.h"

#include "canvas/session/ControlRules.h"
#include "model/picture/Layer.h"

#include "libs/GCL/GStringTable.h"

namespace PM {

EffectModalSession::EffectModalSession(Layer* layer, bool paintMode, int effectId, int preset)
    : layer_(layer), paintMode_(paintMode), effectId_(effectId), preset_(preset)
{
}

// Needs the effect service to make the effect.
bool EffectModalSession::start()
{
    return false;
}

GString EffectModalSession::caption() const
{
    return LoadRStrG(49421);
}

PictureAction* EffectModalSession::finish(bool, bool)
{
    return nullptr;
}

bool EffectModalSession::disablesControl(ControlID id) const
{
    if (inControls(id, {{0, 4}, {7, 9}, {15, 22}, {28, 28}, {30, 30}, {35, 35}, {38, 38}, {42, 56}, {61, 85},
                        {89, 89}, {97, 97}, {104, 106}, {116, 116}, {119, 121}}))
        return true;
    // Selection tools and commands only while the effect works on an object.
    const bool onObject = layer_ && layer_->index() != 0;
    return onObject && inControls(id, {{11, 14}, {86, 88}, {90, 94}});
}

PaintModalSession::PaintModalSession(Layer* layer, int effectId, Brush* brush, const GString& actionName,
                                     uint8_t mixOp, int transparency)
    : layer_(layer), effectId_(effectId), brush_(brush), actionName_(actionName), mixOp_(mixOp),
      transparency_(transparency)
{
}

// Needs the effect service and the brush strokes.
bool PaintModalSession::start()
{
    return false;
}

PictureAction* PaintModalSession::finish(bool, bool)
{
    return nullptr;
}

// Needs the text tool.
bool TextToolModalSession::start()
{
    return false;
}

GString TextToolModalSession::caption() const
{
    return LoadRStrG(50365);
}

PictureAction* TextToolModalSession::finish(bool, bool)
{
    return nullptr;
}

bool TextToolModalSession::disablesControl(ControlID id) const
{
    return !inControls(id, {{32, 33}, {57, 57}, {98, 103}});
}

// Needs the crop tool.
bool CropModalSession::start()
{
    return false;
}

GString CropModalSession::caption() const
{
    return LoadRStrG(49300);
}

PictureAction* CropModalSession::finish(bool, bool)
{
    return nullptr;
}

GString CropModalSession::endQuestion()
{
    return LoadRStrG(50388);
}

bool CropModalSession::disablesControl(ControlID id) const
{
    return !inControls(id, {{32, 33}, {57, 57}, {98, 103}, {125, 125}});
}

TutorPageModalSession::TutorPageModalSession(Picture* picture, uint8_t pageId)
    : picture_(picture), pageId_(pageId)
{
}

// Needs the task assistant; pages outside 1..19 are refused in any case.
bool TutorPageModalSession::start()
{
    return false;
}

GString TutorPageModalSession::caption() const
{
    return LoadRStrG(49241);
}

PictureAction* TutorPageModalSession::finish(bool, bool)
{
    return nullptr;
}

bool TutorPageModalSession::disablesControl(ControlID id) const
{
    return tutorDisables(id) ||
           inControls(id, {{0, 4}, {7, 8}, {42, 45}, {47, 49}, {61, 63}, {106, 106}, {116, 116}, {120, 120}});
}

bool TutorPageModalSession::hidesControl(ControlID id) const
{
    return tutorHides(id) || inControls(id, {{33, 33}, {38, 38}, {41, 41}, {123, 123}});
}

} // namespace PM
