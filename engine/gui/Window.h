#pragma once

#include <memory>
#include <string>
#include <vector>

class PushButton;
class Slider;
class StaticText;
class Texture;
class ToggleButton;
class WindowManager;

// A rectangular GUI window in screen pixels (origin top-left, y down): a
// background picture and optional further pictures, push buttons, toggle
// buttons, sliders and static texts, all placed relative to its top-left corner, and a
// title bar by which a draggable window follows the mouse. The window owns
// everything added to it.
class Window {
public:
    static constexpr int DEFAULT_TITLE_BAR_HEIGHT = 15;

    // Loads the background with the given alpha. A picture wider or higher
    // than the window is drawn as wide or as high as the window; with
    // `stretch` it is drawn exactly the window's size.
    Window(int left, int top, int right, int bottom, const std::string& backgroundFile, bool stretch,
           float backgroundAlpha, int titleBarHeight, int id, bool draggable);
    // Deletes its pictures and widgets and leaves its WindowManager's list.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SetRect(int left, int top, int right, int bottom);
    float GetLeft() const { return left; }
    float GetTop() const { return top; }
    float GetRight() const { return right; }
    float GetBottom() const { return bottom; }

    // True also makes the window visible.
    void SetActive(bool value);
    bool IsActive() const { return active; }
    // False also deactivates it.
    void SetVisible(bool value);
    bool IsVisible() const { return visible; }
    int GetId() const { return id; }
    void SetDraggable(bool value) { draggable = value; }
    bool IsDraggable() const { return draggable; }
    bool IsDragging() const { return dragging; }
    void SetTitleBarHeight(int value) { titleBarHeight = value; }
    int GetTitleBarHeight() const { return titleBarHeight; }

    // The window keeps its own copy of the text (null: no title) and prints it
    // as it is, at screen position (x, y), in font 1's colour and glyph set 0;
    // the colour is kept. The position moves with the window when it is
    // dragged. The second argument is not used. Shows the title.
    void SetTitle(const char* text, int unused, float r, float g, float b, float a, float x, float y);
    void ShowTitle(bool show) { showTitle = show; }
    bool HasTitle() const { return hasTitle; }
    const std::string& GetTitle() const { return title; }
    float GetTitleX() const { return titleX; }
    float GetTitleY() const { return titleY; }

    // A picture from the file at (x, y) relative to the window with this
    // alpha, drawn after the ones before it.
    void AddPicture(const std::string& fileName, int x, int y, float alpha);
    // The window takes ownership; null and pointers already held are ignored.
    void AddTexture(Texture* texture);
    // The button is fitted into the window first (see FitInside).
    void AddPushButton(PushButton* button);
    void AddPushButton(const std::string& animationBaseName, int frameCount, float x, float y, int commandCode);
    void AddToggleButton(ToggleButton* button);
    void AddToggleButton(const std::string& normalBaseName, int normalFrameCount, const std::string& toggledBaseName,
                         int toggledFrameCount, float x, float y, int commandCode);
    // The slider is fitted into the window first (see FitInside); null and
    // pointers already held are ignored.
    void AddSlider(Slider* slider);
    void AddStaticText(StaticText* text);

    // Null for an index outside the lists.
    int GetPictureCount() const { return static_cast<int>(pictures.size()); }
    Texture* GetPicture(int index) const;
    int GetPushButtonCount() const { return static_cast<int>(pushButtons.size()); }
    PushButton* GetPushButton(int index) const;
    int GetToggleButtonCount() const { return static_cast<int>(toggleButtons.size()); }
    ToggleButton* GetToggleButton(int index) const;
    int GetSliderCount() const { return static_cast<int>(sliders.size()); }
    Slider* GetSlider(int index) const;
    int GetStaticTextCount() const { return static_cast<int>(staticTexts.size()); }
    StaticText* GetStaticText(int index) const;

    // Whether the mouse is over the title bar (left..right, top..top + title
    // bar height, edges included). A draggable window also selects the
    // alternative cursor when it is and the normal one when it is not.
    bool IsOverTitleBar();

    // One frame of a visible window: title-bar dragging, then pictures, push
    // buttons, toggle buttons, sliders, static texts and the title, in this order. The
    // title is printed only for a draggable window with the mouse over its
    // title bar (tested before the move) and the title shown. Button
    // animations go by SDL's clock.
    void Update();
    // The same with the clock given: milliseconds since SDL started.
    void Update(unsigned nowMilliseconds);

private:
    friend class WindowManager;

    // Whether the mouse is over the title bar, without touching the cursor.
    bool MouseOverTitleBar() const;
    void MoveBy(float dx, float dy);
    // A button whose right or bottom edge lies beyond the window's is moved
    // back so that this edge meets the window's.
    void FitInside(float& x, float& y, float width, float height) const;

    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    bool active = false;
    bool visible = false;
    bool draggable = false;
    std::vector<std::unique_ptr<PushButton>> pushButtons;
    std::vector<std::unique_ptr<Texture>> pictures;
    std::vector<std::unique_ptr<ToggleButton>> toggleButtons;
    std::vector<std::unique_ptr<Slider>> sliders;
    std::vector<std::unique_ptr<StaticText>> staticTexts;
    int id = -1;
    int titleBarHeight = DEFAULT_TITLE_BAR_HEIGHT;
    bool dragging = false;
    // Set by Update for a draggable window; read by the WindowManager to choose
    // the cursor over all windows.
    bool overTitleBar = false;
    std::string title;
    bool hasTitle = false;
    bool showTitle = false;
    float titleX = 0.0f;
    float titleY = 0.0f;
    float titleColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    WindowManager* manager = nullptr;
};
