#pragma once
// The widget scene of renderdemo: one menu screen's batch with a generated parts image and
// each menu widget in it (buttons in their states, check boxes, an edit box, a closed and an
// open combo box, and a list box with a scroll bar).
#include <memory>
#include <vector>

class CCheckBox;
class CComboBox;
class CEditBox;
class CListBox;
class CScrollBar;
class CSprite;
class CSpriteButton;
class CTextLabel;
class CTexture;
class CY3DVisualContext;
struct TextLabelDesc;

class WidgetScene {
public:
    explicit WidgetScene(CY3DVisualContext& context);
    ~WidgetScene();
    WidgetScene(const WidgetScene&) = delete;
    WidgetScene& operator=(const WidgetScene&) = delete;

    bool IsReady() const { return m_ready; }
    void Draw();

private:
    bool MakeParts();
    CTextLabel* Label(int x, int y, int width, int height, int fontHeight = 16);
    bool MakeButtons();
    bool MakeCheckBoxes();
    bool MakeEditBox();
    bool MakeComboBoxes();
    bool MakeListBox();

    CY3DVisualContext& m_context;
    CTexture* m_parts = nullptr;
    CSprite* m_sprite = nullptr;
    int m_labelX = 0, m_labelY = 256, m_labelRow = 0;  // next free label area of the image
    std::vector<std::unique_ptr<CTextLabel>> m_labels;
    std::vector<std::unique_ptr<CSpriteButton>> m_buttons;
    std::vector<std::unique_ptr<CCheckBox>> m_checkBoxes;
    std::vector<std::unique_ptr<CComboBox>> m_combos;
    std::unique_ptr<CEditBox> m_edit;
    std::unique_ptr<CListBox> m_list;
    std::unique_ptr<CScrollBar> m_bar;
    bool m_ready = false;
};
