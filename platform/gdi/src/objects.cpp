// The engine objects of a drawing call: paths and their enumeration, clips and their rectangle
// enumeration, brushes and their realisation by the driver, colour translations and transforms.
#include "engine_state.h"

#include "platform/winbase.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>

using namespace gryn::gdi;

namespace {

// Points allowed in one enumeration block, 0 for no limit. It is atomic because SetPathBlockLimit
// stores it without the engine's lock, while SetUpPath reads it.
std::atomic<ULONG> g_pathBlockLimit{0};

// Looks an object up by the address a caller passed in. The address serves only as a key until it
// is found, so a stale or null pointer gives null instead of being followed. The result stays
// valid while the entry is in the table, which in practice means while the lock is held.
template <typename Map, typename Key> auto* Find(Map& map, Key key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.get();
}

// Cuts the figures into enumeration blocks: one a run of one kind, at most `limit` points (whole
// Bézier curves; the start point of a figure rides with its first block), into blocks (emptied
// first; its room is kept).
void MakeBlocks(const std::vector<Figure>& figures, ULONG limit, std::vector<PathBlock>& blocks) {
    blocks.clear();
    for (size_t f = 0; f < figures.size(); ++f) {
        const Figure& figure = figures[f];
        // Index of the next point not yet in a block. It starts at 1 because point 0 is the
        // figure's start, which the runs do not count.
        size_t first = 1;
        bool begin = true;
        if (figure.runs.empty()) {
            // A figure with no runs still gives one block holding its start point, which both
            // begins and ends the subpath.
            blocks.push_back(
                {PD_BEGINSUBPATH | PD_ENDSUBPATH | (figure.closed ? PD_CLOSEFIGURE : 0), f, 0, 1});
            continue;
        }
        for (size_t r = 0; r < figure.runs.size(); ++r) {
            const Figure::Run& run = figure.runs[r];
            ULONG left = run.count;
            while (left > 0) {
                // The start point takes one place in the first block. With a limit of 4 and a run
                // of 10 lines, the blocks hold 4 points (start and 3), then 4, then 3. The floor
                // of 1 keeps the loop moving when the limit is 1.
                ULONG room = limit == 0 ? left : std::max<ULONG>(limit - (begin ? 1 : 0), 1);
                if (run.bezier) {
                    // Rounds down to whole curves of three points, but to one curve at least: with
                    // a limit of 2 a block still takes 3 curve points, since a curve cannot be
                    // split between blocks.
                    room = std::max<ULONG>(room / 3, 1) * 3;
                }
                ULONG take = std::min(left, room);
                // While begin holds, the block starts one point earlier, at index 0, and counts
                // one more, to carry the start point along.
                PathBlock block{run.bezier ? PD_BEZIERS : 0, f, begin ? first - 1 : first,
                                take + (begin ? 1 : 0)};
                if (begin) {
                    block.flags |= PD_BEGINSUBPATH;
                }
                first += take;
                left -= take;
                begin = false;
                // Only the block that finishes the figure's last run ends the subpath; a block cut
                // by the limit or by a change of kind leaves it open.
                if (left == 0 && r + 1 == figure.runs.size()) {
                    block.flags |= PD_ENDSUBPATH | (figure.closed ? PD_CLOSEFIGURE : 0);
                }
                blocks.push_back(block);
            }
        }
    }
}

// The figures of the builder's operations into figures, whose figures (and the room of their
// points and runs) are used again before new ones are added; false for a segment before any
// Move. Each figure takes room for the points of the operations up to the next Move at once.
bool BuildFigures(const PathBuilder& builder, std::vector<Figure>* figures) {
    const std::vector<PathBuilder::Op>& ops = builder.ops();
    size_t used = 0;
    // Gives the next figure emptied but with its vectors' capacity kept. Adding a figure can move
    // the whole vector, so references to earlier figures must not be used after this call.
    auto next = [&]() -> Figure& {
        if (used == figures->size()) {
            figures->emplace_back();
        }
        Figure& figure = (*figures)[used++];
        figure.points.clear();
        figure.runs.clear();
        figure.closed = false;
        return figure;
    };
    for (size_t i = 0; i < ops.size(); ++i) {
        const PathBuilder::Op& op = ops[i];
        if (op.kind == PathBuilder::Kind::Move) {
            size_t points = 1;
            // Counts ahead to the next Move: 3 points for a curve, 1 for a line and 0 for a close.
            // Move, Line, Bezier, Close gives 1 + 1 + 3 = 5.
            for (size_t k = i + 1; k < ops.size() && ops[k].kind != PathBuilder::Kind::Move; ++k) {
                points +=
                    ops[k].kind == PathBuilder::Kind::Bezier ? 3 : ops[k].kind == PathBuilder::Kind::Line;
            }
            Figure& figure = next();
            figure.points.reserve(points);
            figure.points.push_back(op.p[0]);
            continue;
        }
        if (used == 0) {
            figures->resize(used);
            return false;
        }
        // Drawing that goes on after a Close without a Move starts a new figure at the closed
        // one's start point. That point is copied out first because next() may move the figures.
        if ((*figures)[used - 1].closed) {
            POINTFIX start = (*figures)[used - 1].points[0];
            next().points.push_back(start);
        }
        Figure& figure = (*figures)[used - 1];
        if (op.kind == PathBuilder::Kind::Close) {
            figure.closed = true;
            continue;
        }
        bool bezier = op.kind == PathBuilder::Kind::Bezier;
        ULONG count = bezier ? 3 : 1;
        // Neighbouring segments of one kind share a run; a change between lines and curves opens a
        // new one. MakeBlocks relies on this to give each block a single kind.
        if (figure.runs.empty() || figure.runs.back().bezier != bezier) {
            figure.runs.push_back({bezier, 0});
        }
        figure.runs.back().count += count;
        figure.points.insert(figure.points.end(), op.p, op.p + count);
    }
    // Drops the figures left over from an earlier, longer path in a reused vector.
    figures->resize(used);
    return true;
}

RECTL RegionBounds(const std::vector<RECTL>& region) {
    // front() needs an element, so an empty region is answered with an empty rectangle at the
    // origin.
    if (region.empty()) {
        return RECTL{0, 0, 0, 0};
    }
    RECTL bounds = region.front();
    for (const RECTL& r : region) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

CLIPOBJ* AddClip(EngineState& state, std::unique_ptr<Clip> clip) {
    clip->key = NewHandle(state, ObjectKind::Clip);
    // Clip numbers count up and step over 0 when the counter wraps.
    clip->co.iUniq = state.nextClipUniq++;
    if (state.nextClipUniq == 0) {
        state.nextClipUniq = 1;
    }
    // The address is taken before the clip is moved into the table. The move hands over ownership
    // only, so the CLIPOBJ stays where it is and can be its own key.
    CLIPOBJ* co = &clip->co;
    state.clips.emplace(co, std::move(clip));
    return co;
}

} // namespace

namespace gryn::gdi {

// Sets up the path of its figures as a new path: its handle, curves, bounds and blocks.
void SetUpPath(EngineState& state, Path& path, bool driverOwned) {
    // Everything but the figures is set afresh, since the path may be a spare one that still holds
    // its former handle, cursor and bounds. The figures must be final here: the blocks made at the
    // end refer to them by index.
    path.po = PATHOBJ{};
    path.key = NewHandle(state, ObjectKind::Path);
    path.cursor = 0;
    path.bounds = RECTFX{};
    path.driverOwned = driverOwned;
    path.fontOwned = false;
    bool any = false;
    for (const Figure& figure : path.figures) {
        for (const Figure::Run& run : figure.runs) {
            // A run of 6 curve points counts as 2 curves, a run of 6 line points as 6. The closing
            // edge of a closed figure is not counted.
            path.po.cCurves += run.bezier ? run.count / 3 : run.count;
            if (run.bezier) {
                path.po.fl |= PO_BEZIERS;
            }
        }
        // Curve control points are included, so the bounds enclose each curve but may be larger
        // than its ink. The first point seeds the bounds; starting from zero would stretch them to
        // the origin.
        for (const POINTFIX& p : figure.points) {
            if (!any) {
                path.bounds = {p.x, p.y, p.x, p.y};
                any = true;
            }
            path.bounds.xLeft = std::min(path.bounds.xLeft, p.x);
            path.bounds.yTop = std::min(path.bounds.yTop, p.y);
            path.bounds.xRight = std::max(path.bounds.xRight, p.x);
            path.bounds.yBottom = std::max(path.bounds.yBottom, p.y);
        }
    }
    MakeBlocks(path.figures, g_pathBlockLimit.load(), path.blocks);
}

// The caller holds the engine's lock. The path owns its PATHOBJ and is kept under that object's
// address, which does not change when the pointer to the path moves into the table.
PATHOBJ* AddPath(EngineState& state, std::vector<Figure> figures, bool driverOwned) {
    auto path = std::make_unique<Path>();
    path->figures = std::move(figures);
    SetUpPath(state, *path, driverOwned);
    PATHOBJ* po = &path->po;
    state.paths.emplace(po, std::move(path));
    return po;
}

// Turns rectangles that may overlap into disjoint ones, ordered by band and then from left to
// right. For (0,0)-(10,10) and (5,5)-(15,15) the edges 0, 5, 10, 15 make three bands, with the
// spans 0-10, 0-15 and 5-15. Empty and inverted rectangles are left out.
std::vector<RECTL> MakeRegion(const std::vector<RECTL>& rects) {
    std::vector<LONG> ys;
    for (const RECTL& r : rects) {
        if (r.left < r.right && r.top < r.bottom) {
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    }
    std::sort(ys.begin(), ys.end());
    // Without repeated edges, each band has a height above zero.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Each band between two edges holds the spans of the rectangles that cover it.
    RegionBuilder builder(std::numeric_limits<size_t>::max());
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const LONG top = ys[i];
        const LONG bottom = ys[i + 1];
        std::vector<std::pair<LONG, LONG>> spans;
        for (const RECTL& r : rects) {
            // No rectangle edge lies inside a band, so a rectangle covers it fully or not at all.
            if (r.left < r.right && r.top <= top && r.bottom >= bottom) {
                spans.emplace_back(r.left, r.right);
            }
        }
        // RegionBuilder::Add compares a span with the band's last one only, so spans must arrive
        // ordered by their left edge.
        std::sort(spans.begin(), spans.end());
        for (const auto& span : spans) {
            builder.Add(top, bottom, span.first, span.second);
        }
    }
    std::vector<RECTL> region;
    builder.Take(&region);
    return region;
}

// Takes bands from top to bottom and each band's spans from left to right. A new top closes the
// band in hand, and spans that overlap or touch are joined: 0-10 followed by 10-15 becomes 0-15.
// Empty spans are skipped, as is everything after the limit has been passed.
void RegionBuilder::Add(LONG top, LONG bottom, LONG left, LONG right) {
    if (over_ || left >= right) {
        return;
    }
    if (!band_.empty() && top != bandTop_) {
        EndBand();
    }
    bandTop_ = top;
    bandBottom_ = bottom;
    if (!band_.empty() && left <= band_.back().second) {
        band_.back().second = std::max(band_.back().second, right);
        return;
    }
    band_.emplace_back(left, right);
}

void RegionBuilder::EndBand() {
    if (band_.empty() || over_) {
        band_.clear();
        return;
    }
    // A band right below the last one that repeats its spans lengthens it.
    bool same = lastCount_ == band_.size() && region_[lastBand_].bottom == bandTop_;
    // The band in hand is not empty, so a lastCount_ of 0 makes same false before region_ is read.
    // For example, a band 0-5 and then a band 5-8, both with the span 0-10, end as one rectangle
    // from 0 to 8.
    for (size_t k = 0; same && k < band_.size(); ++k) {
        same =
            region_[lastBand_ + k].left == band_[k].first && region_[lastBand_ + k].right == band_[k].second;
    }
    if (same) {
        for (size_t k = 0; k < band_.size(); ++k) {
            region_[lastBand_ + k].bottom = bandBottom_;
        }
        band_.clear();
        return;
    }
    // The limit counts rectangles after bands are merged. Once it is passed, the partial region is
    // given up and its memory released, and over_ makes Take report failure.
    if (region_.size() + band_.size() > limit_) {
        over_ = true;
        region_.clear();
        region_.shrink_to_fit();
        band_.clear();
        return;
    }
    // Remembers where this band's rectangles begin and how many there are, so the next EndBand can
    // compare with them or lengthen them.
    lastBand_ = region_.size();
    lastCount_ = band_.size();
    for (const auto& span : band_) {
        region_.push_back(RECTL{span.first, bandTop_, span.second, bandBottom_});
    }
    band_.clear();
}

bool RegionBuilder::Take(std::vector<RECTL>* region) {
    // The last band is still open, as only a new top or this call closes it. On failure the
    // caller's region comes back empty.
    EndBand();
    region->clear();
    if (over_) {
        return false;
    }
    region->swap(region_);
    return true;
}

std::vector<Figure> RectFigures(const std::vector<RECTL>& rects) {
    std::vector<Figure> figures;
    figures.reserve(rects.size());
    for (const RECTL& r : rects) {
        Figure figure;
        figure.points = {{Fix(r.left), Fix(r.top)},
                         {Fix(r.right), Fix(r.top)},
                         {Fix(r.right), Fix(r.bottom)},
                         {Fix(r.left), Fix(r.bottom)}};
        // Three lines after the start point; the closed flag supplies the fourth edge.
        figure.runs.push_back({false, 3});
        figure.closed = true;
        figures.push_back(std::move(figure));
    }
    return figures;
}

// Takes no lock itself. The trivial test comes before the table test, an index past the table's
// end gives 0, and a translation with neither flag goes through RGB for each colour.
ULONG Translate(const Xlate* xlate, ULONG color) {
    if (!xlate || (xlate->xo.flXlate & XO_TRIVIAL)) {
        return color;
    }
    if (xlate->xo.flXlate & XO_TABLE) {
        return color < xlate->table.size() ? xlate->table[color] : 0;
    }
    return RgbToPalette(xlate->destination, PaletteToRgb(xlate->source, color));
}

// ---- Host controls ----

bool SetDeviceDriverFunctions(HDEV hdev, const DRVENABLEDATA* data) {
    if (!data || (data->c > 0 && !data->pdrvfn)) {
        return false;
    }
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.devices.find(KeyOf(hdev, ObjectKind::Device));
    if (found == state.devices.end()) {
        return false;
    }
    // The new table replaces the old one whole: functions it does not name are gone, and a count
    // of 0 leaves the device with none. If an index appears twice, the later entry wins.
    found->second.functions.clear();
    for (ULONG i = 0; i < data->c; ++i) {
        found->second.functions[data->pdrvfn[i].iFunc] = data->pdrvfn[i].pfn;
    }
    return true;
}

// Reuses a deleted path's table entry when there is one, which saves allocating the path, its
// figures and the entry. The path gets a new handle but keeps its address, so a PATHOBJ pointer
// held from before the deletion may match the new path. Null is returned when a segment comes
// before any Move.
PATHOBJ* CreatePath(const PathBuilder& builder) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // A spare path in its table entry, else a new one.
    decltype(state.sparePaths)::value_type node;
    if (!state.sparePaths.empty()) {
        node = std::move(state.sparePaths.back());
        state.sparePaths.pop_back();
    }
    Path* path = node.empty() ? nullptr : node.mapped().get();
    if (!path) {
        std::vector<Figure> figures;
        if (!BuildFigures(builder, &figures)) {
            return nullptr;
        }
        return AddPath(state, std::move(figures), false);
    }
    if (!BuildFigures(builder, &path->figures)) {
        // The spare path goes back for a later call; its half-built figures do no harm because
        // BuildFigures empties each one it reuses.
        state.sparePaths.push_back(std::move(node));
        return nullptr;
    }
    SetUpPath(state, *path, false);
    node.key() = &path->po;
    state.paths.insert(std::move(node));
    return &path->po;
}

bool DeletePath(PATHOBJ* ppo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.paths.find(ppo);
    // Paths given to the driver are deleted by EngDeletePath, and a font's paths are still pointed
    // to by its glyphs, so both are refused here.
    if (found == state.paths.end() || found->second->driverOwned || found->second->fontOwned) {
        return false;
    }
    constexpr size_t kSparePaths = 4;
    if (state.sparePaths.size() < kSparePaths) {
        // extract takes the entry out of the table without freeing the path. From then on Find no
        // longer sees it, and CreatePath can put it back. Beyond four spares the path is freed.
        state.sparePaths.push_back(state.paths.extract(found));
    } else {
        state.paths.erase(found);
    }
    return true;
}

// Applies to paths set up from now on; existing ones keep the blocks already cut.
void SetPathBlockLimit(ULONG points) {
    g_pathBlockLimit.store(points);
}

// Empty bounds still make a clip, with an empty region, whereas CreateRectClip returns null for an
// empty region.
CLIPOBJ* CreateTrivialClip(RECTL bounds) {
    auto clip = std::make_unique<Clip>();
    clip->co.rclBounds = bounds;
    clip->co.iDComplexity = DC_TRIVIAL;
    clip->co.iFComplexity = FC_RECT;
    clip->co.iMode = TC_RECTANGLES;
    if (bounds.left < bounds.right && bounds.top < bounds.bottom) {
        clip->region.push_back(bounds);
    }
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return AddClip(state, std::move(clip));
}

CLIPOBJ* CreateRectClip(const std::vector<RECTL>& rects) {
    auto clip = std::make_unique<Clip>();
    clip->region = MakeRegion(rects);
    if (clip->region.empty()) {
        return nullptr;
    }
    clip->co.rclBounds = RegionBounds(clip->region);
    size_t n = clip->region.size();
    // Complexity follows the merged region, not the list given: two rectangles of equal height
    // side by side become one, and the clip is DC_RECT. Two to four rectangles give FC_RECT4, more
    // give FC_COMPLEX.
    clip->co.iDComplexity = n == 1 ? DC_RECT : DC_COMPLEX;
    clip->co.iFComplexity = n == 1 ? FC_RECT : n <= 4 ? FC_RECT4 : FC_COMPLEX;
    clip->co.iMode = TC_RECTANGLES;
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return AddClip(state, std::move(clip));
}

CLIPOBJ* CreatePathClip(PATHOBJ* ppo, FLONG fillMode, const RECTL* within) {
    std::vector<Figure> figures;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Path* path = Find(state.paths, ppo);
        if (!path) {
            return nullptr;
        }
        // Copied so the figures can be rasterised without the lock, even if the path is deleted
        // meanwhile.
        figures = path->figures;
    }
    // Without bounds, the largest surface cairo draws.
    constexpr LONG kLimit = 16000;
    const RECTL area = within ? *within : RECTL{-kLimit, -kLimit, kLimit, kLimit};
    auto clip = std::make_unique<Clip>();
    if (!RasterizeFigures(figures, fillMode == FP_WINDINGMODE, area, &clip->region)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Kept beside the region so that CLIPOBJ_ppoGetPath can hand back the true curves instead of
    // the rectangles made from them.
    clip->pathFigures = std::move(figures);
    clip->co.rclBounds = RegionBounds(clip->region);
    clip->co.iDComplexity = DC_COMPLEX;
    clip->co.iFComplexity = FC_COMPLEX;
    clip->co.iMode = TC_PATHOBJ;
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return AddClip(state, std::move(clip));
}

bool DeleteClip(CLIPOBJ* pco) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.clips.erase(pco) == 1;
}

BRUSHOBJ* CreateSolidBrush(ULONG color, FLONG colorType) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // A spare brush in its table entry, made new, else a new one.
    decltype(state.spareBrushes)::value_type node;
    if (!state.spareBrushes.empty()) {
        node = std::move(state.spareBrushes.back());
        state.spareBrushes.pop_back();
    }
    std::unique_ptr<Brush> made = node.empty() ? std::make_unique<Brush>() : nullptr;
    Brush& brush = made ? *made : *node.mapped();
    // A spare brush still has its old fields, so the whole object is reset before use. Assignment
    // keeps its address, which is again its key in the table.
    brush = Brush{};
    brush.bo.iSolidColor = color;
    brush.bo.flColorType = colorType;
    brush.key = NewHandle(state, ObjectKind::Brush);
    BRUSHOBJ* bo = &brush.bo;
    if (made) {
        state.brushes.emplace(bo, std::move(made));
    } else {
        node.key() = bo;
        state.brushes.insert(std::move(node));
    }
    return bo;
}

// The target and the pattern must be live, the pattern must be a bitmap, and a translation, if
// given, must be live. The brush stores handles for the surfaces, which BRUSHOBJ_pvGetRbrush looks
// up again at realisation. Pattern and translation remain the caller's to delete.
BRUSHOBJ* CreatePatternBrush(HSURF target, HSURF pattern, XLATEOBJ* xlate, ULONG hatch, FLONG colorType) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Surface* patternSurface = FindSurface(state, pattern);
    if (!FindSurface(state, target) || !patternSurface || patternSurface->so.iType != STYPE_BITMAP ||
        (xlate && !Find(state.xlates, xlate))) {
        return nullptr;
    }
    auto brush = std::make_unique<Brush>();
    // This value in place of a colour marks a brush that the driver must realise;
    // BRUSHOBJ_pvGetRbrush tests for it.
    brush->bo.iSolidColor = BRUSHOBJ_PATTERN;
    brush->bo.flColorType = colorType;
    brush->target = target;
    brush->pattern = pattern;
    brush->xlate = xlate;
    brush->hatch = hatch;
    brush->key = NewHandle(state, ObjectKind::Brush);
    BRUSHOBJ* bo = &brush->bo;
    state.brushes.emplace(bo, std::move(brush));
    return bo;
}

BRUSHOBJ* CreateHatchBrush(HSURF target, ULONG hatch, ULONG foreground, ULONG background, FLONG colorType) {
    // The hatch pictures, rows from the top, bit 7 the leftmost pixel, 1 a hatch line.
    static const BYTE kHatches[HS_DDI_MAX][8] = {
        {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // horizontal
        {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal, down to the right
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal
        {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // cross
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
    };
    // Keeps the index within kHatches.
    if (hatch >= HS_DDI_MAX) {
        return nullptr;
    }
    HSURF picture = reinterpret_cast<HSURF>(NewBitmap(SIZEL{8, 8}, BMF_1BPP, BMF_TOPDOWN));
    if (!picture) {
        return nullptr;
    }
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Surface* pictureSurface = FindSurface(state, picture);
    if (!FindSurface(state, target)) {
        // The picture made above would have no owner, so it is taken back. The by-object entry
        // goes first because its key is an address inside the surface, which the next line frees.
        state.surfacesByObject.erase(&pictureSurface->so);
        state.surfaces.erase(KeyOf(picture, ObjectKind::Surface));
        return nullptr;
    }
    for (LONG y = 0; y < 8; ++y) {
        // Eight pixels at one bit each fill one byte; lDelta steps over whatever padding the
        // bitmap's rows have.
        static_cast<BYTE*>(pictureSurface->so.pvScan0)[y * pictureSurface->so.lDelta] = kHatches[hatch][y];
    }
    auto xlate = std::make_unique<Xlate>();
    xlate->source.mode = PAL_INDEXED;
    xlate->source.entries = {0x000000, 0xFFFFFF};
    // Indexed by the picture's bit: 0 gives the background, 1 the foreground.
    xlate->table = {background, foreground};
    xlate->xo.flXlate = XO_TABLE;
    xlate->xo.iSrcType = PAL_INDEXED;
    xlate->xo.cEntries = 2;
    // Points into the table's own storage, so the table must not grow or be replaced after this.
    xlate->xo.pulXlate = xlate->table.data();
    xlate->key = NewHandle(state, ObjectKind::Xlate);
    xlate->xo.iUniq = static_cast<ULONG>(xlate->key >> 4);
    auto brush = std::make_unique<Brush>();
    brush->bo.iSolidColor = BRUSHOBJ_PATTERN;
    brush->bo.flColorType = colorType;
    brush->target = target;
    brush->pattern = picture;
    brush->xlate = &xlate->xo;
    brush->hatch = hatch;
    // Makes DeleteBrush remove the picture and the translation too, since no caller holds either.
    brush->ownsPattern = true;
    brush->key = NewHandle(state, ObjectKind::Brush);
    state.xlates.emplace(&xlate->xo, std::move(xlate));
    BRUSHOBJ* bo = &brush->bo;
    state.brushes.emplace(bo, std::move(brush));
    return bo;
}

bool DeleteBrush(BRUSHOBJ* pbo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Brush* brush = Find(state.brushes, pbo);
    if (!brush) {
        return false;
    }
    if (brush->ownsPattern) {
        // The owned objects go while the brush can still name them; after the brush is erased or
        // reset, nothing would lead to them. The picture is looked up first, in case it has been
        // deleted already.
        state.xlates.erase(brush->xlate);
        auto picture = state.surfaces.find(KeyOf(brush->pattern, ObjectKind::Surface));
        if (picture != state.surfaces.end()) {
            state.surfacesByObject.erase(&picture->second->so);
            state.surfaces.erase(picture);
        }
    }
    constexpr size_t kSpareBrushes = 4;
    if (state.spareBrushes.size() < kSpareBrushes) {
        // Its realisation goes now; the brush is made new when it is taken again.
        brush->blocks.clear();
        // Only CreateSolidBrush takes spares, but a brush of any kind may become one.
        state.spareBrushes.push_back(state.brushes.extract(pbo));
    } else {
        state.brushes.erase(pbo);
    }
    return true;
}

XLATEOBJ* CreateXlate(HPALETTE source, HPALETTE destination, FLONG extraFlags) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto src = state.palettes.find(KeyOf(source, ObjectKind::Palette));
    auto dst = state.palettes.find(KeyOf(destination, ObjectKind::Palette));
    if (src == state.palettes.end() || dst == state.palettes.end()) {
        return nullptr;
    }
    auto xlate = std::make_unique<Xlate>();
    // Both palettes are copied, so the translation outlives the palettes it was made from.
    xlate->source = src->second;
    xlate->destination = dst->second;
    xlate->xo.iSrcType = static_cast<USHORT>(xlate->source.mode);
    xlate->xo.iDstType = static_cast<USHORT>(xlate->destination.mode);
    // The same handle twice is trivial, as are two palettes without an index that agree in mode
    // and entries. Two separate indexed palettes get a table even when their entries are equal.
    bool samePalette = source == destination ||
                       (xlate->source.mode != PAL_INDEXED && xlate->source.mode == xlate->destination.mode &&
                        xlate->source.entries == xlate->destination.entries);
    if (samePalette) {
        xlate->xo.flXlate = XO_TRIVIAL;
    } else if (xlate->source.mode == PAL_INDEXED) {
        for (ULONG entry : xlate->source.entries) {
            // The top byte of an entry is masked off so that only its RGB value is matched.
            xlate->table.push_back(RgbToPalette(xlate->destination, entry & 0xFFFFFF));
        }
        xlate->xo.flXlate = XO_TABLE;
        xlate->xo.cEntries = static_cast<ULONG>(xlate->table.size());
        xlate->xo.pulXlate = xlate->table.data();
    }
    // Added last, because the branches above assign the flags and would overwrite them. A source
    // without an index that is not trivial ends up with these flags alone.
    xlate->xo.flXlate |= extraFlags;
    xlate->key = NewHandle(state, ObjectKind::Xlate);
    xlate->xo.iUniq = static_cast<ULONG>(xlate->key >> 4);
    XLATEOBJ* xo = &xlate->xo;
    state.xlates.emplace(xo, std::move(xlate));
    return xo;
}

bool DeleteXlate(XLATEOBJ* pxlo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.xlates.erase(pxlo) == 1;
}

XFORMOBJ* CreateXform(const XFORML& matrix) {
    auto xform = std::make_unique<Xform>();
    xform->m = matrix;
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    xform->key = NewHandle(state, ObjectKind::Xform);
    XFORMOBJ* xo = &xform->xo;
    state.xforms.emplace(xo, std::move(xform));
    return xo;
}

bool DeleteXform(XFORMOBJ* pxo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Xform* xform = Find(state.xforms, pxo);
    // Transforms that belong to a font are refused, as DeletePath does with a font's paths.
    if (!xform || xform->fontOwned) {
        return false;
    }
    state.xforms.erase(pxo);
    return true;
}

size_t LivePathCount() {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.paths.size();
}

size_t LiveClipCount() {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.clips.size();
}

size_t LiveBrushCount() {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.brushes.size();
}

} // namespace gryn::gdi

// ---- Path services ----

GDI_API void PATHOBJ_vEnumStart(PATHOBJ* ppo) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    if (Path* path = Find(state.paths, ppo)) {
        path->cursor = 0;
    }
}

GDI_API BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Path* path = Find(state.paths, ppo);
    if (!ppd) {
        return FALSE;
    }
    *ppd = PATHDATA{0, 0, nullptr};
    // The output was cleared just before, so an unknown path or a finished enumeration gives a
    // count of 0 and a null pointer.
    if (!path || path->cursor >= path->blocks.size()) {
        return FALSE;
    }
    const PathBlock& block = path->blocks[path->cursor++];
    ppd->flags = block.flags;
    ppd->count = block.count;
    // Points straight into the path's own points, so it is valid only until the path is deleted.
    ppd->pptfx = path->figures[block.figure].points.data() + block.first;
    // TRUE means more blocks follow the one just given. Three blocks return TRUE, TRUE, FALSE, so
    // the caller must use the block before it looks at the result.
    return path->cursor < path->blocks.size() ? TRUE : FALSE;
}

GDI_API void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Path* path = Find(state.paths, ppo);
    // An unknown path leaves the caller's rectangle as it was.
    if (path && prectfx) {
        *prectfx = path->bounds;
    }
}

GDI_API void EngDeletePath(PATHOBJ* ppo) {
    std::uintptr_t key = 0;
    BOOL result = FALSE;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Path* path = Find(state.paths, ppo);
        // Accepts only paths handed out as the driver's, such as those of CLIPOBJ_ppoGetPath. The
        // key is read before the erase frees the path, because the log needs it afterwards.
        if (path && path->driverOwned) {
            key = path->key;
            state.paths.erase(ppo);
            result = TRUE;
        }
    }
    if (CallLogOn()) {
        AppendCall("EngDeletePath path=" + HandleName(reinterpret_cast<void*>(key)) +
                   " result=" + std::to_string(result));
    }
}

// ---- Clip services ----

GDI_API ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL, ULONG iType, ULONG iDirection, ULONG cLimit) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Clip* clip = Find(state.clips, pco);
    if (!clip) {
        return 0xFFFFFFFF;
    }
    // The sort below works on a copy, so the region keeps its band order and a new start can
    // choose another direction.
    clip->enumeration = clip->region;
    clip->cursor = 0;
    if (iType != CT_RECTANGLES) {
        // Only rectangles are enumerated; for another type, CLIPOBJ_bEnum then finds nothing.
        clip->enumeration.clear();
        return 0xFFFFFFFF;
    }
    bool up = iDirection == CD_RIGHTUP || iDirection == CD_LEFTUP;
    bool left = iDirection == CD_LEFTDOWN || iDirection == CD_LEFTUP;
    // The vertical direction orders the tops, and the horizontal one orders rectangles of equal
    // top.
    std::stable_sort(clip->enumeration.begin(), clip->enumeration.end(), [&](const RECTL& a, const RECTL& b) {
        if (a.top != b.top) {
            return up ? a.top > b.top : a.top < b.top;
        }
        return left ? a.left > b.left : a.left < b.left;
    });
    ULONG count = static_cast<ULONG>(clip->enumeration.size());
    // The limit affects only the returned count: 6 rectangles with a limit of 4 return 0xFFFFFFFF,
    // yet CLIPOBJ_bEnum still delivers all 6. A limit of 0 returns the true count.
    return cLimit != 0 && count > cLimit ? 0xFFFFFFFF : count;
}

GDI_API BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Clip* clip = Find(state.clips, pco);
    if (!clip || !pul || cj < sizeof(ULONG)) {
        return FALSE;
    }
    auto* er = reinterpret_cast<ENUMRECTS*>(pul);
    // With a 4-byte count and 16-byte rectangles, a buffer of 36 bytes has room for (36 - 4) / 16
    // = 2.
    size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
    ULONG c = 0;
    while (c < room && clip->cursor < clip->enumeration.size()) {
        std::memcpy(reinterpret_cast<BYTE*>(pul) + offsetof(ENUMRECTS, arcl) + c * sizeof(RECTL),
                    &clip->enumeration[clip->cursor++], sizeof(RECTL));
        ++c;
    }
    er->c = c;
    // As with paths, TRUE means rectangles remain after this batch, and the next call goes on from
    // the cursor.
    return clip->cursor < clip->enumeration.size() ? TRUE : FALSE;
}

GDI_API PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco) {
    PATHOBJ* result = nullptr;
    std::uintptr_t clipKey = 0;
    std::uintptr_t pathKey = 0;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Clip* clip = Find(state.clips, pco);
        if (clip && clip->co.iDComplexity != DC_TRIVIAL) {
            clipKey = clip->key;
            // A new path on each call, marked as the driver's, which must free it with
            // EngDeletePath. It is built from copies, so it does not depend on the clip
            // afterwards. A trivial clip has no path to give and ends in the error below.
            result = AddPath(
                state, clip->co.iMode == TC_PATHOBJ ? clip->pathFigures : RectFigures(clip->region), true);
            pathKey = state.paths[result]->key;
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("CLIPOBJ_ppoGetPath clip=" + HandleName(reinterpret_cast<void*>(clipKey)) +
                   " result=" + HandleName(reinterpret_cast<void*>(pathKey)));
    }
    return result;
}

// ---- Brush services ----

GDI_API void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj) {
    void* result = nullptr;
    std::uintptr_t key = 0;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Brush* brush = Find(state.brushes, pbo);
        if (brush && cj > 0) {
            key = brush->key;
            // The parentheses zero the memory, and nothrow turns a failed allocation into null
            // instead of an exception crossing into the driver.
            std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[cj]());
            if (block) {
                result = block.get();
                // The brush owns the memory through blocks; pending only notes the latest
                // allocation for BRUSHOBJ_pvGetRbrush to adopt.
                brush->pending = result;
                brush->blocks.push_back(std::move(block));
            }
        }
    }
    if (!result) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (CallLogOn()) {
        AppendCall("BRUSHOBJ_pvAllocRbrush brush=" + HandleName(reinterpret_cast<void*>(key)) +
                   " cj=" + std::to_string(cj) + " result=" + std::to_string(result != nullptr));
    }
    return result;
}

using RealizeBrushFn = BOOL (*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);

// Returns the driver's realisation, asking for it on first use. It works in three steps: collect
// what the driver needs under the lock, call DrvRealizeBrush without it, then take the lock again
// to store or discard the outcome.
GDI_API void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo) {
    RealizeBrushFn realize = nullptr;
    SURFOBJ* target = nullptr;
    SURFOBJ* pattern = nullptr;
    XLATEOBJ* xlate = nullptr;
    ULONG hatch = 0;
    std::uintptr_t key = 0;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Brush* brush = Find(state.brushes, pbo);
        key = brush ? brush->key : 0;
        // No driver call is needed for an unknown brush, one already realised or a solid one; the
        // last normally answers null.
        if (!brush || brush->bo.pvRbrush || brush->bo.iSolidColor != BRUSHOBJ_PATTERN) {
            void* kept = brush ? brush->bo.pvRbrush : nullptr;
            if (CallLogOn()) {
                AppendCall("BRUSHOBJ_pvGetRbrush brush=" + HandleName(reinterpret_cast<void*>(key)) +
                           " result=" + std::to_string(kept != nullptr));
            }
            return kept;
        }
        Surface* targetSurface = FindSurface(state, brush->target);
        Surface* patternSurface = FindSurface(state, brush->pattern);
        // The surfaces and the translation are looked up again because any of them may have been
        // deleted since the brush was made. If one is gone, or the device has no DrvRealizeBrush,
        // realize stays null.
        if (targetSurface && patternSurface && (!brush->xlate || Find(state.xlates, brush->xlate))) {
            auto device = state.devices.find(KeyOf(targetSurface->so.hdev, ObjectKind::Device));
            if (device != state.devices.end()) {
                auto fn = device->second.functions.find(INDEX_DrvRealizeBrush);
                if (fn != device->second.functions.end()) {
                    realize = reinterpret_cast<RealizeBrushFn>(reinterpret_cast<void*>(fn->second));
                }
            }
            target = &targetSurface->so;
            pattern = &patternSurface->so;
            xlate = brush->xlate;
            hatch = brush->hatch;
            if (realize) {
                // The surfaces stay locked while the driver realises the brush, so it can hand
                // them back to the engine's services (EngStretchBlt of the pattern).
                ++targetSurface->locks;
                ++patternSurface->locks;
            }
        }
    }
    std::string name = HandleName(reinterpret_cast<void*>(key));
    if (!realize) {
        if (CallLogOn()) {
            AppendCall("BRUSHOBJ_pvGetRbrush brush=" + name + " result=0");
        }
        return nullptr;
    }
    if (CallLogOn()) {
        AppendCall("DrvRealizeBrush brush=" + name + " target=" + HandleName(target->hsurf) +
                   " pattern=" + HandleName(pattern->hsurf) + " hatch=" + std::to_string(hatch));
    }
    // The lock must be free here: the driver calls BRUSHOBJ_pvAllocRbrush, which takes the same
    // mutex, and a std::mutex cannot be locked twice by one thread.
    BOOL realized = realize(pbo, target, pattern, nullptr, xlate, hatch);
    void* result = nullptr;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        // Undoes the two lock counts whether or not the driver succeeded.
        for (const SURFOBJ* so : {target, pattern}) {
            if (Surface* surface = FindLocked(state, so)) {
                --surface->locks;
            }
        }
        // Looked up again because the brush may have been deleted while the lock was free.
        Brush* brush = Find(state.brushes, pbo);
        if (brush) {
            // The driver may set pvRbrush itself or merely allocate, in which case the last
            // allocation becomes the realisation. Success with neither counts as failure.
            if (realized && (brush->bo.pvRbrush || brush->pending)) {
                if (!brush->bo.pvRbrush) {
                    brush->bo.pvRbrush = brush->pending;
                }
                result = brush->bo.pvRbrush;
            } else {
                // Frees what the failed attempt allocated and leaves pvRbrush null, so the next
                // call asks the driver again.
                brush->bo.pvRbrush = nullptr;
                brush->blocks.clear();
            }
            brush->pending = nullptr;
        }
    }
    if (CallLogOn()) {
        AppendCall("BRUSHOBJ_pvGetRbrush brush=" + name + " result=" + std::to_string(result != nullptr));
    }
    return result;
}

// ---- Colour translation services ----

GDI_API ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor) {
    // A null translation means identity, while a pointer that is not a live one gives 0.
    if (!pxlo) {
        return iColor;
    }
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Xlate* xlate = Find(state.xlates, pxlo);
    return xlate ? Translate(xlate, iColor) : 0;
}

GDI_API ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Xlate* xlate = Find(state.xlates, pxlo);
    if (!xlate || (iPal != XO_SRCPALETTE && iPal != XO_DESTPALETTE)) {
        return 0;
    }
    const Palette& palette = iPal == XO_SRCPALETTE ? xlate->source : xlate->destination;
    // Palettes of other modes have no entries to report.
    if (palette.mode != PAL_INDEXED && palette.mode != PAL_BITFIELDS) {
        return 0;
    }
    ULONG count = static_cast<ULONG>(palette.entries.size());
    // A null buffer asks for the number of entries. Otherwise at most cPal are copied, and the
    // number copied is returned.
    if (!pPal) {
        return count;
    }
    count = std::min(count, cPal);
    std::copy(palette.entries.begin(), palette.entries.begin() + count, pPal);
    return count;
}

// ---- Transform services ----

GDI_API ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Xform* xform = Find(state.xforms, pxo);
    if (!xform) {
        return DDI_ERROR;
    }
    const XFORML& m = xform->m;
    if (pxform) {
        *pxform = m;
    }
    // Tested from the most general kind to the simplest, so the first match is the class: a scale
    // of 2 with an offset of 5 is GX_SCALE, and GX_OFFSET means an offset alone. The comparisons
    // are exact, so a factor slightly off 1 counts as a scale.
    if (m.eM12 != 0.0f || m.eM21 != 0.0f) {
        return GX_GENERAL;
    }
    if (m.eM11 != 1.0f || m.eM22 != 1.0f) {
        return GX_SCALE;
    }
    return m.eDx != 0.0f || m.eDy != 0.0f ? GX_OFFSET : GX_IDENTITY;
}
