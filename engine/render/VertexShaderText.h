#pragma once
// The fixed text fragments the generated vertex shaders are joined from (vs_1_1 assembly,
// CP932 comments, every line ending with a line feed).
namespace shader_text {

const char* TransformPlain();
const char* TransformMorph();
const char* TransformBones();
const char* ColourVertex();
const char* ColourWhite();
const char* ColourLights();
const char* TexturePlain();
const char* TextureAnimated();
const char* EffectToon();
const char* EffectSphereMap();
const char* EffectStealth();
const char* EffectShadowMap();
const char* EffectToStage0();
const char* EffectToStage1();
const char* Fog();
const char* SimpleProgram();
const char* SimpleProgramShadowMap();

}  // namespace shader_text
