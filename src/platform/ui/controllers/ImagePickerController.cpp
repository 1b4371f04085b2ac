/*
 * Shows the pictures of the library folders in a grid and hands the tapped one to a delegate. The
 * controller is a navigation stack around ImagePickerAlbum, which lists and reads files on worker
 * queues and takes the results back on the main queue. Each reading and each choice has its own
 * stop flag, set when the album leaves, refreshes or is destroyed, so that late results are
 * dropped. A choice ends in pick() and the cancel button in cancel(); both tell the delegate or,
 * without one, dismiss the picker. Source types and folders are shared by all pickers.
 */
#include "platform/ui/controllers/ImagePickerController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/views/Screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>

namespace fs = std::filesystem;

namespace platform::ui {

// The delegate's defaults: the picker goes, as the phone's does for a delegate without them.
void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController& picker, const ImagePickerMediaInfo& /*info*/) {
    picker.dismissViewControllerAnimatedCompletion(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewControllerAnimatedCompletion(true);
}

namespace {

// By the numeric value of the source type: 0 and 2 are available at the start and after
// resetSourceTypes(), 1 is not.
constexpr std::array<bool, 3> kDeviceSources{true, false, true};

std::array<bool, 3>& sources() {
    static std::array<bool, 3> available = kDeviceSources;
    return available;
}

// The user's folder is looked up at the first call and then kept; a later change of the user's
// settings shows after resetSourceTypes().
std::vector<fs::path>& folders() {
    static std::vector<fs::path> list{ImagePickerController::userPicturesFolder()};
    return list;
}

// The grid: four pictures to a row, 75 points each with 4 between them and at the sides, as the
// phone's photo picker lays them out on a screen 320 points wide.
constexpr double kSide = 75;
// Four pictures of 75 and five gaps of 4 make the 320.
constexpr double kGap = 4;
constexpr double kFooterHeight = 44;
const Color kTint(0, 122.0 / 255, 1, 1);  // the phone's system blue
const Color kBarColour(0.97, 0.97, 0.97, 1);
const Color kQuiet(0.56, 0.56, 0.58, 1);

// Counts the program's ends: a worker reading pictures stops when the program has ended since
// its reading began (a later run in the same process reads anew).
std::atomic<uint64_t> g_programEnds{0};

uint64_t programEndsSoFar() {
    // A local static is initialised once even when several threads call, so the counter is
    // enrolled once per process. startReading() calls this before its worker starts, and the
    // workers then compare the counter itself: a reading begun at 0 stops when it finds 1.
    static const bool enrolled = [] {
        ProgramEnd::enrol(ProgramEnd::Stage::Connections, [] { g_programEnds.fetch_add(1); });
        return true;
    }();
    (void)enrolled;
    return g_programEnds.load();
}

std::string lowered(std::string text) {
    // Taken as unsigned char because tolower() is undefined for negative values, which the bytes
    // of non-ASCII names can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The pictures of the folders (PNG and JPEG files by their names, hidden files left out), newest
// first, at most kMostPhotos. Any thread.
std::vector<fs::path> listPhotos(const std::vector<fs::path>& places) {
    struct Found {
        fs::path path;
        fs::file_time_type time;
    };
    std::vector<Found> found;
    std::set<fs::path> seen;
    for (const auto& folder : places) {
        std::error_code error;
        // The canonical path lets a folder that is listed twice, or once more through a symbolic
        // link, be read once. A folder that does not exist passes here, but opening it below sets
        // the error and the loop does not start.
        const fs::path canonical = fs::weakly_canonical(folder, error);
        if (error || !seen.insert(canonical).second) continue;
        // Subfolders are not entered. A failure midway ends this folder but keeps the pictures
        // found so far, and the next folder starts with an error code of its own.
        for (fs::directory_iterator it(canonical, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            const std::string name = path.filename().string();
            const std::string extension = lowered(path.extension().string());
            if (name.empty() || name[0] == '.') continue;
            if (extension != ".png" && extension != ".jpg" && extension != ".jpeg") continue;
            // Separate from the loop's error, so that one bad file does not end the reading of its
            // folder.
            std::error_code fileError;
            if (!it->is_regular_file(fileError)) continue;
            const auto time = it->last_write_time(fileError);
            found.push_back({path, fileError ? fs::file_time_type{} : time});
        }
    }
    // Equal times are settled by the path, which keeps the order the same from one reading to the
    // next.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.time != b.time ? a.time > b.time : a.path < b.path; });
    // Cut after the sort, so the oldest pictures are the ones left out.
    if (found.size() > ImagePickerController::kMostPhotos) found.resize(ImagePickerController::kMostPhotos);
    std::vector<fs::path> paths;
    paths.reserve(found.size());
    for (auto& f : found) paths.push_back(std::move(f.path));
    return paths;
}

// A picture of the library, one pixel a point as the phone's picker gives them. Any thread.
std::shared_ptr<Image> readPhoto(const fs::path& path) {
    auto bytes = readFile(path);
    if (!bytes) return nullptr;
    return Image::imageWithData(*bytes, 1);
}

// The centre square of the picture, filling a cell. Any thread.
std::shared_ptr<Image> thumbnailOf(const Image& photo, double scale) {
    const Size size = photo.size();
    // Both sides must be above 0 for the division below; written as a negation, the test refuses
    // NaN as well.
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    // Brings the shorter side to 75 and lets the longer one stick out evenly. A picture of 400 by
    // 300 gets k = 0.25 and is drawn 100 by 75 at (-12.5, 0), so 12.5 points fall outside the
    // canvas on the left and on the right.
    const double k = kSide / std::min(size.width, size.height);
    const double w = size.width * k, h = size.height * k;
    return photo.drawnInCanvas({kSide, kSide}, {(kSide - w) / 2, (kSide - h) / 2, w, h}, scale);
}

// The phone's square crop of a picture: its centre square, at most kMostEditedSide pixels a side
// (the phone gives the crop at its screen's size, not the photo's). Any thread.
constexpr double kMostEditedSide = 640;
std::shared_ptr<Image> editedPhoto(const Image& photo) {
    const Size size = photo.size();
    const double square = std::min(size.width, size.height);
    if (!(square > 0)) return nullptr;
    // A small picture is not enlarged. 1200 by 800 gives side 640 and k = 0.8, drawn 960 by 640 at
    // (-160, 0); 300 by 200 keeps a side of 200.
    const double side = std::min(square, kMostEditedSide);
    const double k = side / square;
    const double w = size.width * k, h = size.height * k;
    return photo.drawnInCanvas({side, side}, {(side - w) / 2, (side - h) / 2, w, h}, 1);
}

// "~/Pictures" for a folder in the home folder.
std::string shownPath(const fs::path& folder) {
    const std::string text = folder.string();
    const std::string prefix = paths::userHome().string();
    // The '/' after the prefix keeps /home/abc from passing as a folder inside /home/ab. The home
    // folder itself is not longer than the prefix and is shown in full.
    if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0 && text[prefix.size()] == '/')
        return "~" + text.substr(prefix.size());
    return text;
}

}  // namespace

// The picker's screen: the grid of the library's pictures. Its stack's only screen.
class ImagePickerAlbum final : public ViewController {
public:
    // Builds the views without any pictures; those come when viewWillAppear() calls refresh().
    // Until this has run m_grid is null, which layoutGrid() and showState() test for.
    void loadView() override {
        auto view = View::make(Screen::mainScreen().bounds());
        view->setBackgroundColor(Color::whiteColor());
        m_grid = ScrollView::make(view->bounds());
        m_grid->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        m_grid->setAlwaysBounceVertical(true);
        m_grid->setBackgroundColor(Color::whiteColor());
        view->addSubview(m_grid);  // first: the navigation controller gives it the bar's inset
        m_footer = Label::make({0, 0, view->bounds().width(), kFooterHeight});
        m_footer->setFont(Font::systemFontOfSize(15));
        m_footer->setTextColor(kQuiet);
        m_footer->setTextAlignment(TextAlignment::Center);
        // Inside the grid, so the count scrolls with the pictures; layoutGrid() moves it below the
        // last row.
        m_grid->addSubview(m_footer);

        const double middle = view->bounds().height() / 2;
        m_empty = Label::make({20, middle - 60, view->bounds().width() - 40, 36});
        m_empty->setFont(Font::boldSystemFontOfSize(24));
        m_empty->setTextColor(kQuiet);
        m_empty->setTextAlignment(TextAlignment::Center);
        m_empty->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin | View::FlexibleBottomMargin);
        view->addSubview(m_empty);
        m_hint = Label::make({20, middle - 16, view->bounds().width() - 40, 60});
        m_hint->setFont(Font::systemFontOfSize(15));
        m_hint->setTextColor(kQuiet);
        m_hint->setTextAlignment(TextAlignment::Center);
        m_hint->setNumberOfLines(3);
        m_hint->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin | View::FlexibleBottomMargin);
        view->addSubview(m_hint);
        m_spinner = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::Gray);
        m_spinner->setCenter({view->bounds().width() / 2, middle});
        // Lets showState() show and hide the spinner just by starting and stopping it.
        m_spinner->setHidesWhenStopped(true);
        view->addSubview(m_spinner);
        setView(view);
        showState();
    }

    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        // Dark on the light bar while the picker shows; the screen under it gets its own back.
        auto& app = Application::sharedApplication();
        m_statusBarStyle = app.statusBarStyle();
        app.setStatusBarStyle(0);
        refresh();
    }

    void viewWillDisappear(bool animated) override {
        ViewController::viewWillDisappear(animated);
        // Also gives up a choice whose picture is still being read. m_picking then stays set until
        // refresh() clears it at the next appearance.
        stopReading();
        if (m_statusBarStyle) Application::sharedApplication().setStatusBarStyle(*m_statusBarStyle);
        // Emptied, so a second disappearance without an appearance between does not bring an old
        // style back.
        m_statusBarStyle.reset();
    }

    // The workers hold the album weakly and may outlive it; the flag ends their chain instead of
    // letting it read the remaining pictures for nothing.
    ~ImagePickerAlbum() override { stopReading(); }

    std::string className() const override { return "ImagePickerAlbum"; }

    void setPicker(const std::shared_ptr<ImagePickerController>& picker) { m_picker = picker; }
    std::shared_ptr<Button> cancelButton() const { return m_cancel; }
    void setCancelButton(std::shared_ptr<Button> button) { m_cancel = std::move(button); }
    // In the order of m_cells, as files() is, so one index means the same picture in both.
    std::vector<std::shared_ptr<Button>> buttons() const {
        std::vector<std::shared_ptr<Button>> out;
        for (const auto& cell : m_cells) out.push_back(cell.button);
        return out;
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> out;
        for (const auto& cell : m_cells) out.push_back(cell.path);
        return out;
    }
    bool isLoading() const { return m_loading; }

    // The title for the source, and the pictures read anew (the folders may have changed).
    void refresh() {
        auto picker = m_picker.lock();
        if (!picker) return;
        const auto source = picker->sourceType();
        setTitle(source == ImagePickerSourceType::Camera             ? "拍照"
                 : source == ImagePickerSourceType::SavedPhotosAlbum ? "相机胶卷"
                                                                     : "照片");
        // Before the cells go: thumbnails of the earlier reading may still wait in the main queue,
        // and the flag keeps them out of the new grid.
        stopReading();
        for (auto& cell : m_cells) cell.button->removeFromSuperview();
        m_cells.clear();
        m_picking = false;
        m_busy.reset();
        // Sets m_loading before showState() looks at it, so the spinner shows and not the words
        // for an empty library. The camera source reads nothing and gets its message at once.
        if (source != ImagePickerSourceType::Camera) startReading(ImagePickerController::libraryFolders());
        layoutGrid();
        showState();
    }

private:
    // The button is also a subview of m_grid, so removing a cell means taking it out there as well
    // as from m_cells.
    struct Cell {
        fs::path path;
        std::shared_ptr<Button> button;
    };

    // Sets the flags without waiting: a listing worker finishes the picture at hand and then sees
    // the flag. The tasks hold the flags themselves, so they can still read them after the resets
    // here.
    void stopReading() {
        for (const auto& stop : {m_stop, m_pickStop})
            if (stop) stop->store(true);
        m_stop.reset();
        m_pickStop.reset();
        m_loading = false;
    }

    // Lists the folders and makes each picture's thumbnail on a worker, one picture a task; each
    // comes to the grid as it is made.
    void startReading(std::vector<fs::path> places) {
        // New for each reading. Clearing and reusing an old flag would let an earlier chain of
        // tasks run on.
        auto stop = std::make_shared<std::atomic<bool>>(false);
        m_stop = stop;
        m_loading = true;
        // Copied before places is moved into the task; showState() names the first of them in its
        // hint.
        m_folders = places;
        std::weak_ptr<ViewController> weak = weak_from_this();
        const double scale = Screen::mainScreen().scale();
        const uint64_t ends = programEndsSoFar();
        dispatch::async(dispatch::globalQueue(), [weak, stop, places = std::move(places), scale, ends] {
            // Shared by the tasks of the chain, so the list is not copied for each picture.
            auto files = std::make_shared<const std::vector<fs::path>>(listPhotos(places));
            readFrom(weak, stop, files, 0, scale, ends);
        });
    }

    // Reads picture number next, posts its thumbnail and queues itself for next + 1. One reading
    // thus has one picture in hand at a time, other work gets its turn between pictures, and the
    // stack does not grow with the library.
    static void readFrom(const std::weak_ptr<ViewController>& weak, const std::shared_ptr<std::atomic<bool>>& stop,
                         const std::shared_ptr<const std::vector<fs::path>>& files, size_t next, double scale,
                         uint64_t ends) {
        if (stop->load() || g_programEnds.load() != ends) return;
        // The end of the list, reached at once when no picture was found. It is reported through
        // the main queue like the thumbnails and after them.
        if (next >= files->size()) {
            dispatch::async(dispatch::mainQueue(), [weak, stop] {
                // Tested again, as the flag may have been set while this task waited in the queue.
                if (stop->load()) return;
                if (auto album = std::static_pointer_cast<ImagePickerAlbum>(weak.lock())) album->readingDone();
            });
            return;
        }
        const fs::path path = (*files)[next];
        std::shared_ptr<Image> thumbnail;
        if (auto photo = readPhoto(path)) thumbnail = thumbnailOf(*photo, scale);
        // A picture that cannot be read or has no size gets no cell, and the reading goes on with
        // the next.
        if (thumbnail)
            dispatch::async(dispatch::mainQueue(), [weak, stop, path, thumbnail] {
                if (stop->load()) return;
                if (auto album = std::static_pointer_cast<ImagePickerAlbum>(weak.lock())) album->add(path, thumbnail);
            });
        dispatch::async(dispatch::globalQueue(),
                        [weak, stop, files, next, scale, ends] { readFrom(weak, stop, files, next + 1, scale, ends); });
    }

    void add(const fs::path& path, const std::shared_ptr<Image>& thumbnail) {
        auto button = Button::make({0, 0, kSide, kSide});
        button->setClipsToBounds(true);
        button->setBackgroundColor(Color(0.92, 0.92, 0.93, 1));
        auto picture = ImageView::initWithImage(thumbnail);
        picture->setFrame({0, 0, kSide, kSide});
        picture->setContentMode(ContentMode::ScaleAspectFill);
        // The picture covers the whole button and would otherwise take the tap meant for it.
        picture->setUserInteractionEnabled(false);
        button->addSubview(picture);
        // Weak, as the album owns the cell's button and the button owns the action. The path is
        // captured rather than an index, so the tap does not depend on the cell's place in the
        // list.
        std::weak_ptr<ViewController> weak = weak_from_this();
        button->addAction(
            [weak, path](const auto&) {
                if (auto album = std::static_pointer_cast<ImagePickerAlbum>(weak.lock())) album->choose(path);
            },
            ControlEvent::TouchUpInside);
        m_grid->addSubview(button);
        m_cells.push_back({path, button});
        layoutGrid();
        showState();
    }

    void readingDone() {
        m_loading = false;
        m_stop.reset();
        showState();
    }

    // The tapped picture, read whole on a worker, is the picker's choice; with editing allowed
    // the worker also makes the edited picture. The cell shows a spinner meanwhile.
    void choose(const fs::path& path) {
        auto picker = m_picker.lock();
        // One choice at a time: further taps are ignored until the task below or refresh() clears
        // m_picking.
        if (m_picking || !picker) return;
        m_picking = true;
        // Apart from m_stop, so the grid can go on filling while the chosen picture is read.
        auto stop = std::make_shared<std::atomic<bool>>(false);
        m_pickStop = stop;
        const auto cell = std::find_if(m_cells.begin(), m_cells.end(), [&](const Cell& c) { return c.path == path; });
        // The cell is looked up just for the spinner; the reading itself goes by the path.
        if (cell != m_cells.end()) {
            auto busy = View::make(cell->button->bounds());
            busy->setBackgroundColor(Color(0, 0, 0, 0.35));
            busy->setUserInteractionEnabled(false);
            auto spinner = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::White);
            spinner->setCenter({kSide / 2, kSide / 2});
            spinner->startAnimating();
            busy->addSubview(spinner);
            cell->button->addSubview(busy);
            m_busy = busy;
        }
        std::weak_ptr<ViewController> weak = weak_from_this();
        const bool editing = picker->allowsEditing();
        // Only pictures and flags go to the worker: views stay on the main thread.
        dispatch::async(dispatch::globalQueue(dispatch::Priority::High), [weak, stop, path, editing] {
            auto photo = readPhoto(path);
            std::shared_ptr<Image> edited = editing && photo ? editedPhoto(*photo) : nullptr;
            dispatch::async(dispatch::mainQueue(), [weak, stop, path, photo, edited] {
                auto album = std::static_pointer_cast<ImagePickerAlbum>(weak.lock());
                // Nothing is reset after a stop: refresh() has cleared or will clear m_picking and
                // m_busy itself, and by now they may belong to a newer choice.
                if (!album || stop->load()) return;
                album->m_picking = false;
                if (album->m_busy) album->m_busy->removeFromSuperview();
                album->m_busy.reset();
                auto picker = album->m_picker.lock();
                // The picker stays open and the grid takes taps again, since m_picking is already
                // false.
                if (!photo) {
                    platform::logf("ImagePickerController: {} could not be read", path.string());
                    return;
                }
                // Comes last, as the delegate may dismiss the picker from here; the strong pointer
                // keeps the album until the task ends.
                if (picker) picker->pick(photo, edited);
            });
        });
    }

    void layoutGrid() {
        if (!m_grid) return;
        const double width = m_grid->bounds().width();
        // As many columns as fit with gaps of at least 4: a width of 320 gives 316 / 79 = 4, and
        // 375 gives 4.69, cut to 4. Never below 1, since the lines below divide by it.
        const int columns = std::max(1, static_cast<int>((width - kGap) / (kSide + kGap)));
        // The width left over is shared out among the gaps and the two sides: (320 - 300) / 5 = 4,
        // or (375 - 300) / 5 = 15. Between rows the gap stays kGap.
        const double gap = (width - columns * kSide) / (columns + 1);
        for (size_t i = 0; i < m_cells.size(); ++i) {
            // Divided as whole numbers before the change to double: with four columns, cell 5 is
            // in row 1, column 1, both counted from 0.
            const auto row = static_cast<double>(i / static_cast<size_t>(columns));
            const auto column = static_cast<double>(i % static_cast<size_t>(columns));
            m_cells[i].button->setFrame({gap + column * (kSide + gap), kGap + row * (kSide + kGap), kSide, kSide});
        }
        // Rounded up so that a part-filled row counts: nine pictures in four columns give (9 + 3)
        // / 4 = 3 rows. The footer then starts at 4 + 3 * 79 = 241 and the content ends at 285.
        const auto rows =
            static_cast<double>((m_cells.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
        const double top = kGap + rows * (kSide + kGap);
        m_footer->setFrame({0, top, width, kFooterHeight});
        m_grid->setContentSize({width, top + kFooterHeight});
    }

    // The count below the pictures, or what to say when there are none.
    void showState() {
        if (!m_grid) return;
        auto picker = m_picker.lock();
        const bool camera = picker && picker->sourceType() == ImagePickerSourceType::Camera;
        // While the reading runs, no cells does not yet mean no pictures; the spinner stands in
        // for the words until the first picture comes or the reading ends.
        const bool none = m_cells.empty() && !m_loading;
        m_footer->setText(m_cells.empty() ? "" : fmt::format("{} 张照片", m_cells.size()));
        m_empty->setHidden(!none);
        m_hint->setHidden(!none);
        if (camera) {
            m_empty->setText(ImagePickerController::kNoCamera);
            m_hint->setText("可以从相册选择照片");
        } else {
            m_empty->setText(ImagePickerController::kNoPhotos);
            // m_folders is empty before the first reading and when no folder is set; the hint then
            // names the user's own folder.
            const fs::path folder = m_folders.empty() ? ImagePickerController::userPicturesFolder() : m_folders.front();
            m_hint->setText(fmt::format("把 PNG 或 JPEG 图片放进\n{}\n就可以在这里选择", shownPath(folder)));
        }
        // Stops with the first picture in the grid, even though the reading goes on.
        if (m_loading && m_cells.empty())
            m_spinner->startAnimating();
        else
            m_spinner->stopAnimating();
    }

    // Weak, because the picker owns the album.
    std::weak_ptr<ImagePickerController> m_picker;
    std::shared_ptr<ScrollView> m_grid;
    std::shared_ptr<Label> m_footer, m_empty, m_hint;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    std::shared_ptr<Button> m_cancel;
    std::vector<Cell> m_cells;
    std::vector<fs::path> m_folders;
    // Shared with the workers and the tasks they queue. Once set to true a flag is not set back;
    // the next reading or choice makes a new one.
    std::shared_ptr<std::atomic<bool>> m_stop, m_pickStop;
    std::shared_ptr<View> m_busy;  // over the cell being read
    bool m_loading = false;
    bool m_picking = false;
    // The style found on appearing, held until the album disappears.
    std::optional<int> m_statusBarStyle;
};

std::shared_ptr<ImagePickerController> ImagePickerController::make() {
    auto picker = std::make_shared<ImagePickerController>();
    picker->m_album = std::make_shared<ImagePickerAlbum>();
    // Done here and not in a constructor, as the weak pointer needs the picker to be held by a
    // shared pointer already.
    picker->m_album->setPicker(picker);

    // The phone's own bar: light, the title in black, "取消" in the system blue on the right.
    auto bar = picker->navigationBar();
    bar->setBackgroundImage(Image::imageWithColor(kBarColour));
    bar->setTitleColor(Color::blackColor());
    auto cancel = Button::make({0, 0, 52, 44});
    cancel->setTitleForState(kCancelTitle, ControlStates::Normal);
    cancel->setTitleColorForState(kTint, ControlStates::Normal);
    cancel->setTitleColorForState(kTint.colorWithAlphaComponent(0.3), ControlStates::Highlighted);
    cancel->titleLabel()->setFont(Font::systemFontOfSize(17));
    cancel->beWayBack();  // Escape cancels
    // Weak, since the picker owns the album, the album the button and the button this action.
    std::weak_ptr<ViewController> weak = picker;
    cancel->addAction(
        [weak](const auto&) {
            if (auto self = std::static_pointer_cast<ImagePickerController>(weak.lock())) self->cancel();
        },
        ControlEvent::TouchUpInside);
    picker->m_album->setCancelButton(cancel);
    picker->m_album->navigationItem().setRightBarButtonItem(BarButtonItem::initWithCustomView(cancel));
    picker->setViewControllersAnimated({picker->m_album}, false);
    return picker;
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    const auto i = static_cast<size_t>(type);
    // A value beyond the table counts as unavailable. A negative one turns into a very large
    // size_t and fails the same test.
    return i < sources().size() && sources()[i];
}

// Decides what later calls of setSourceType() accept; a picker that already has the type keeps it.
void ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType type, bool available) {
    const auto i = static_cast<size_t>(type);
    if (i < sources().size()) sources()[i] = available;
}

void ImagePickerController::resetSourceTypes() {
    sources() = kDeviceSources;
    // The library goes back to its default too, with the user's folder looked up anew.
    folders() = {userPicturesFolder()};
}

// Returns a copy, so the worker that reads the folders is not touched by later changes to the
// list.
std::vector<fs::path> ImagePickerController::libraryFolders() { return folders(); }

// A picker on screen keeps its grid until its next refresh().
void ImagePickerController::setLibraryFolders(std::vector<fs::path> list) { folders() = std::move(list); }

void ImagePickerController::addLibraryFolder(const fs::path& folder) {
    // Compared as written, so two spellings of one folder can both be listed; listPhotos() still
    // reads it once.
    if (std::find(folders().begin(), folders().end(), folder) == folders().end()) folders().push_back(folder);
}

fs::path ImagePickerController::userPicturesFolder() {
    const fs::path home = paths::userHome();
    const char* configText = std::getenv("XDG_CONFIG_HOME");
    // The variable counts only with an absolute path. Unset, empty or relative, it gives way to
    // .config in the home folder.
    const fs::path config = configText != nullptr && *configText == '/' ? fs::path(configText) : home / ".config";
    // Lines such as XDG_PICTURES_DIR="$HOME/Pictures": a path under $HOME or an absolute one.
    std::ifstream dirs(config / "user-dirs.dirs");
    std::string line;
    // The first usable line wins. A file that cannot be opened yields no lines, and the answer is
    // the default at the end.
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // An empty line already fails the comparison, so back() is not called on it.
        if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
        const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // The six characters of "$HOME/" are cut off with their slash, because joining a path that
        // starts with '/' would replace home: "$HOME/Images" becomes Images inside the home
        // folder.
        if (value.compare(0, 6, "$HOME/") == 0) return home / value.substr(6);
        if (!value.empty() && value[0] == '/') return value;
    }
    return home / "Pictures";
}

void ImagePickerController::setSourceType(ImagePickerSourceType type) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The source stays what it was when the new one is refused.
    if (!isSourceTypeAvailable(type)) {
        platform::logf("ImagePickerController: source type {} is not available", static_cast<int>(type));
        return;
    }
    m_source = type;
    // An album that is not on screen needs no refresh here, as viewWillAppear() reads anew when it
    // shows.
    if (m_album->isViewLoaded() && m_album->isBeingShown()) m_album->refresh();
}

bool ImagePickerController::pick(std::shared_ptr<Image> original, std::shared_ptr<Image> edited) {
    if (!original) return false;
    ImagePickerMediaInfo info;
    info.originalImage = std::move(original);
    const Size s = info.originalImage->size();
    const double side = std::min(s.width, s.height);
    // The centre square in the original's coordinates: 1200 by 800 gives (200, 0, 800, 800).
    info.cropRect = Rect((s.width - side) / 2, (s.height - side) / 2, side, side);
    if (m_allowsEditing) {
        // The worker's picture if there is one, else a crop made here, else the original: with
        // editing allowed, the delegate finds editedImage set in each case.
        info.editedImage = edited ? std::move(edited) : info.originalImage->croppedToRect(info.cropRect);
        if (!info.editedImage) info.editedImage = info.originalImage;
    }
    // The delegate may release the picker; this keeps *this and the info's receiver valid until
    // the call is over.
    auto self = shared_from_this();
    // With a delegate the dismissal is left to it, and its default method does just that.
    if (auto d = delegate())
        d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
    else
        dismissViewControllerAnimatedCompletion(true);
    return true;
}

void ImagePickerController::cancel() {
    // Held for the same reason as in pick(): the delegate or the dismissal may drop the last
    // owner.
    auto self = shared_from_this();
    if (auto d = delegate())
        d->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimatedCompletion(true);
}

// Relies on the album that make() creates, and so do the four methods below.
ImagePickerAlbum& ImagePickerController::album() { return *m_album; }

std::shared_ptr<Button> ImagePickerController::cancelButton() { return album().cancelButton(); }

// Grows while isLoadingPhotos() is true, one button for each thumbnail that arrives.
std::vector<std::shared_ptr<Button>> ImagePickerController::photoButtons() { return album().buttons(); }

std::vector<fs::path> ImagePickerController::photoFiles() { return album().files(); }

bool ImagePickerController::isLoadingPhotos() { return album().isLoading(); }

}  // namespace platform::ui
