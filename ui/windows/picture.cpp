// Kestrov — the window's JPEG picture, decoded from the program's resources.
//
// The Windows Imaging Component decodes JPEG on every Windows since Vista and
// under Wine, and its Fant scaler gives a clean picture at any DPI scale.

#include "picture.h"

#include <wincodec.h>

namespace Kestrov {

namespace {

// Releases a COM interface when it goes out of scope.
template <typename Interface> class ComPointer {
  public:
    ComPointer() = default;
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    ~ComPointer() {
        if (pointer_)
            pointer_->Release();
    }
    // Out hands the slot's address to a creating call; it releases nothing already held, so each
    // ComPointer is filled only once.
    Interface** Out() { return &pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface* Get() const { return pointer_; }

  private:
    Interface* pointer_ = nullptr;
};

} // namespace

HBITMAP LoadJpegResource(HINSTANCE instance, const wchar_t* name, int width, int height) {
    const HRSRC found = FindResourceW(instance, name, MAKEINTRESOURCEW(10)); // RT_RCDATA
    const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    auto* bytes = static_cast<BYTE*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes)
        return nullptr;

    ComPointer<IWICImagingFactory> factory;
    ComPointer<IWICStream> stream;
    ComPointer<IWICBitmapDecoder> decoder;
    ComPointer<IWICBitmapFrameDecode> frame;
    ComPointer<IWICFormatConverter> converter;
    ComPointer<IWICBitmapScaler> scaler;
    // The chain stops at the first failed call, and each ComPointer releases whatever was already
    // made when the function returns, so an early return leaks no COM object.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(factory.Out()))) ||
        FAILED(factory->CreateStream(stream.Out())) ||
        FAILED(stream->InitializeFromMemory(bytes, SizeofResource(instance, found))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
        FAILED(decoder->GetFrame(0, frame.Out())) ||
        FAILED(factory->CreateFormatConverter(converter.Out())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return nullptr;

    IWICBitmapSource* source = converter.Get();
    UINT ownWidth = 0;
    UINT ownHeight = 0;
    converter->GetSize(&ownWidth, &ownHeight);
    // The scaler is used only when the decoded size differs: a 300x200 picture asked for at
    // 450x300 (150% scale) goes through Fant, while one asked for at 300x200 is copied from the
    // converter as is.
    if (ownWidth != static_cast<UINT>(width) || ownHeight != static_cast<UINT>(height)) {
        if (FAILED(factory->CreateBitmapScaler(scaler.Out())) ||
            FAILED(scaler->Initialize(converter.Get(), static_cast<UINT>(width),
                                      static_cast<UINT>(height), WICBitmapInterpolationModeFant)))
            return nullptr;
        source = scaler.Get();
    }

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down, as WIC hands the rows over
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    // With DIB_RGB_COLORS and no device context, `pixels` points at the bitmap's own memory, which
    // CopyPixels then fills.
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap)
        return nullptr;
    // Rows of 32-bit pixels need no padding, so the stride is width times four: 450 wide gives
    // 1800 bytes a row and 1800 x 300 = 540000 bytes for the buffer.
    const UINT stride = static_cast<UINT>(width) * 4;
    if (FAILED(source->CopyPixels(nullptr, stride, stride * static_cast<UINT>(height),
                                  static_cast<BYTE*>(pixels)))) {
        // On a failed copy the half-made bitmap is deleted, so the caller gets nullptr and owns
        // nothing; on success the caller owns the bitmap.
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

} // namespace Kestrov
