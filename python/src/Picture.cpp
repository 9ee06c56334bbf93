/*
 * Paints a location into a bitmap, works out the number behind each pixel, and hands both to
 * Python as read-only arrays or as an encoded picture. Paint plans the job, renders it by one of
 * two routes and then fills the values. The TPicture it returns keeps the plan beside the pixels,
 * because Encode needs the drawn view and recipe again. Rendering and encoding run with the
 * interpreter lock released, on the threads that ModuleWorkers shares.
 */
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/stl/filesystem.h>

#include "files/OutputFile.h"
#include "picture/Bitmap.h"
#include "triangle/CellFormula.h"
#include "picture/OutputFormats.h"
#include "picture/PictureLimits.h"
#include "picture/SampledRender.h"
#include "picture/ViewLocation.h"
#include "python/src/Shared.h"
#include "render/LocationJob.h"
#include "render/PictureWrite.h"
#include "triangle/RowRecurrence.h"
#include "triangle/Workers.h"

namespace py = pybind11;

namespace {

// A location painted as corvana-render paints it, with the value of the cell
// each pixel shows.
struct TPicture {
  // The location as it was asked for; Plan holds what is actually drawn from it.
  TViewLocation Location;
  TLocationJob Plan;
  // A placeholder until Paint assigns the rendered bitmap.
  TBitmap Bitmap{1, 1};
  std::vector<std::int32_t> Values;  // row-major, -1 where a pixel shows no cell

  // The view and recipe the file's location text is written from, as the renderer's.
  TTriangleView DrawnView() const {
    // A sampled plan carries a range and a size instead of a view, so the view is rebuilt from
    // them.
    return Plan.Whole ? WholeTriangleView(Plan.Whole->Range, Plan.Whole->Width, Plan.Whole->Height) : Plan.View;
  }
  // Refers into Plan, so it must not outlive the picture.
  const TPictureRecipe& DrawnRecipe() const { return Plan.Whole ? Plan.Whole->Recipe : Plan.Job.Recipe; }
};

// The value of the cell each pixel of `view` shows under the rule: straight
// from n and k where a closed form exists, else row by row from row 0.
void FillValues(const TTriangleView& view, const TRowRule& rule, bool lockOnes, std::vector<std::int32_t>& values) {
  const int width = view.Width();
  const int height = view.Height();
  // Starting from -1 lets both routes below simply skip pixels without a cell. The sides are
  // widened before they are multiplied, so the product is not computed in int.
  values.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1);
  const std::optional<TCellFormula> formula = TCellFormula::For(rule.K, rule.L, rule.M, rule.Modulus, lockOnes);
  if (formula) {
    // Lines on the threads; the formula's queries are const and share nothing.
    ModuleWorkers().Run(height, [&](int y) {
      std::uint64_t n = 0;
      if (!view.RowAt(y, n)) return;
      for (int x = 0; x < width; ++x) {
        std::uint64_t k = 0;
        if (view.EntryAt(x, n, k)) values[static_cast<std::size_t>(y) * width + x] = formula->Value(n, k);
      }
    });
    return;
  }
  // Rows shown, in increasing order (each pixel line shows one row, lines go down the triangle).
  std::uint64_t last = 0;
  // Tells a view that shows no row at all from one whose last row is 0.
  bool any = false;
  for (int y = 0; y < height; ++y) {
    std::uint64_t n = 0;
    if (view.RowAt(y, n)) {
      last = std::max(last, n);
      any = true;
    }
  }
  if (!any) return;
  TRowRecurrence rec;
  rec.UseWorkers(&ModuleWorkers());
  // Rows 0 to last are last + 1 rows.
  rec.Start(static_cast<int>(last) + 1);
  const std::uint8_t lock = lockOnes ? 1 : 0;
  // The row the recurrence stands at. It moves forward only, so each line must show the same row
  // as the line before or a later one.
  int current = 0;
  for (int y = 0; y < height; ++y) {
    std::uint64_t n = 0;
    if (!view.RowAt(y, n)) continue;
    const int row = static_cast<int>(n);
    if (row < current) throw std::logic_error("the view's rows go up");
    if (row > current) {
      // One flag for each row still to compute: from row 4 to row 7 that is three, for rows 5, 6
      // and 7. Lines that repeat a row skip this and read the same values again.
      const std::vector<std::uint8_t> locks(static_cast<std::size_t>(row - current), lock);
      rec.AdvanceRows(current + 1, locks, rule.K, rule.L, rule.M, rule.Modulus);
      current = row;
    }
    for (int x = 0; x < width; ++x) {
      std::uint64_t k = 0;
      if (view.EntryAt(x, n, k)) values[static_cast<std::size_t>(y) * width + x] = rec.Value(static_cast<int>(k));
    }
  }
}

TPicture Paint(const TViewLocation& location) {
  // Checked before anything is rendered or allocated; pybind11 turns the exception into a
  // ValueError.
  if (location.View.Width() > kMaxPictureSide || location.View.Height() > kMaxPictureSide) {
    throw std::invalid_argument("the location's picture is " + std::to_string(location.View.Width()) + "x" +
                                std::to_string(location.View.Height()) + "; pictures are at most " +
                                std::to_string(kMaxPictureSide) + " pixels wide and high");
  }
  TPicture picture;
  picture.Location = location;
  // Held to the end of the function, so nothing from here on may touch a Python object. The lock
  // is taken again on return and also when an exception leaves.
  py::gil_scoped_release release;
  picture.Plan = LocationJob(location);
  TWorkers* workers = &ModuleWorkers();
  // Whole, when set, holds a complete sampled job; otherwise the plan's view and job describe a
  // region. The threads go to whichever job is run.
  if (picture.Plan.Whole) {
    picture.Plan.Whole->Workers = workers;
    picture.Bitmap = RenderSampled(*picture.Plan.Whole);
  } else {
    picture.Plan.Job.Workers = workers;
    picture.Bitmap = RenderRegion(picture.Plan.View, picture.Plan.Job);
  }
  // Uses the requested view, not the drawn one. Its size must equal the bitmap's, because the
  // "values" array takes its shape from the bitmap.
  FillValues(location.View, location.Recipe.Rule, location.Recipe.LockOnes, picture.Values);
  return picture;
}

std::vector<std::uint8_t> Encode(const TPicture& picture, TOutputFormat format) {
  std::vector<std::uint8_t> bytes;
  py::gil_scoped_release release;
  // The encoder hands over its output in pieces, which are appended in the order they come.
  WritePicture(format, picture.Bitmap, picture.DrawnRecipe(), picture.DrawnView(), &ModuleWorkers(),
               [&](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
  return bytes;
}

// Makes a Python object, so the lock must be held; Encode has taken it back by the time it
// returns.
py::bytes Bytes(const std::vector<std::uint8_t>& bytes) {
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

void AddPicture(py::module_& m) {
  py::class_<TPicture> picture(m, "Picture",
                       "A location painted as corvana-render paints it. Jupyter shows it (as a PNG).\n\n"
                       "  image     numpy uint8 array (height, width, 3), RGB, a view of the picture's own pixels\n"
                       "  values    numpy int32 array (height, width): the value of the cell each pixel shows,\n"
                       "            -1 where it shows none\n"
                       "  location  the location text (corvana-render --location=..., corvana-explore)\n"
                       "  save(path), png()");
  picture.attr("__module__") = "corvana";
  // The getters take self as a Python object, not as a TPicture, so that it can become the base of
  // the array: the picture then lives as long as an array that looks into its memory.
  picture.def_property_readonly(
          "image",
          [](py::object self) {
            const TPicture& p = self.cast<const TPicture&>();
            const int w = p.Bitmap.Width();
            const int h = p.Bitmap.Height();
            // Pixels are 0xFF000000 | 0x00BBGGRR: in memory R, G, B, 0xFF.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(p.Bitmap.Row(0).data());
            // Steps of 4 bytes per pixel with 3 channels shown leave out the fourth byte. At width
            // 400 the strides are 1600, 4 and 1, so pixel (2, 5) starts at byte 2 * 1600 + 5 * 4 =
            // 3220.
            py::array_t<std::uint8_t> view({h, w, 3}, {static_cast<py::ssize_t>(w) * 4, py::ssize_t{4}, py::ssize_t{1}},
                                           bytes, self);
            // pybind11 marks an array with such a base as writeable. The flag is cleared because
            // these are the very pixels that png and save encode later.
            py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
            return view;
          },
          "The RGB pixels, shape (height, width, 3), uint8; read-only, no copy.")
      .def_property_readonly(
          "values",
          [](py::object self) {
            const TPicture& p = self.cast<const TPicture&>();
            const int w = p.Bitmap.Width();
            const int h = p.Bitmap.Height();
            // Values has no gaps: each line is width elements of 4 bytes, directly after the line
            // before.
            py::array_t<std::int32_t> view({h, w}, {static_cast<py::ssize_t>(w) * 4, py::ssize_t{4}}, p.Values.data(),
                                           self);
            py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
            return view;
          },
          "The value of the cell each pixel shows, shape (height, width), int32; -1 beside the cells.")
      .def_property_readonly("location", [](const TPicture& p) { return FormatLocation(p.Location); },
                             "The location text of the picture, which both programs open.")
      .def_property_readonly("size", [](const TPicture& p) { return py::make_tuple(p.Bitmap.Width(), p.Bitmap.Height()); },
                             "(width, height) in pixels.")
      .def("png", [](const TPicture& p) { return Bytes(Encode(p, TOutputFormat::Png)); },
           "The picture as PNG bytes, as corvana-render writes them (with the location in a text chunk).")
      .def("_repr_png_", [](const TPicture& p) { return Bytes(Encode(p, TOutputFormat::Png)); })
      .def(
          "save",
          [](const TPicture& p, const std::filesystem::path& path, bool replace) {
            const TOutputFormatInfo* format = OutputFormatOfName(path.filename().string());
            // A format that is known but has no encoder is refused like an unknown suffix, before
            // the output file object is made.
            if (format == nullptr || format->Encode == nullptr) {
              throw std::invalid_argument("path: cannot tell the format of " + path.string() +
                                          " (give a name ending in .bmp, .png, .gif or .webp)");
            }
            TOutputFile file(path, replace);
            // Encode comes before Commit, so if it throws, nothing is committed.
            const std::vector<std::uint8_t> bytes = Encode(p, format->Format);
            // Encode has taken the lock back, so it is released once more for the write. Declared
            // last, this is destroyed first, and the lock is held again before the other locals
            // go.
            py::gil_scoped_release release;
            file.Commit(bytes);
          },
          py::arg("path"), py::arg("replace") = true,
          "Writes the picture to path in the format its suffix names (.bmp, .png, .gif, .webp) with the\n"
          "renderer's encoders; replace=False refuses to replace an existing file (OSError).");
  m.def("paint", &Paint, py::arg("location"), "Paints a Location.");
}
