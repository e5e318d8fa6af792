#pragma once
// The sprite scene of renderdemo: textured sprites from a generated texture (rotated,
// scaled, half transparent, in layers) and a Japanese text label.
#include <memory>

class CSprite;
class CTextLabel;
class CTexture;
class CY3DVisualContext;

class SpriteScene {
public:
    explicit SpriteScene(CY3DVisualContext& context);
    ~SpriteScene();
    SpriteScene(const SpriteScene&) = delete;
    SpriteScene& operator=(const SpriteScene&) = delete;

    bool IsReady() const { return m_ready; }
    void Draw();

private:
    bool MakeTiles();
    bool MakeLabel();

    CY3DVisualContext& m_context;
    CTexture* m_tiles = nullptr;
    CTexture* m_textArea = nullptr;
    CSprite* m_sprites = nullptr;
    CSprite* m_text = nullptr;
    std::unique_ptr<CTextLabel> m_label;
    bool m_ready = false;
};
