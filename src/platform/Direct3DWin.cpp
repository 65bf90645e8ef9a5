// What Qt's Windows side imports from Direct3D, answered in the program itself so that starting it loads none of it.
//
// The static Qt links d3d9, d3d11 and dxgi into the program's import table, so Windows loads them (and, under Wine,
// its Direct3D on top of a software OpenGL, some 27 MB) before the first line runs. Of the three, only
// Direct3DCreate9 is ever called here: Qt's Windows plugin asks it, for every top-level window it creates, which
// screen a graphics card list would force an OpenGL window onto. This Qt has no OpenGL, so the answer serves
// nothing; "no Direct3D 9" gives the same window on the same screen without starting a Direct3D device each time.
// Direct3D 11 and DXGI belong to Qt's hardware rendering, which no window of the program uses: they are loaded the
// first time something asks for them, and are there as before if anything ever does.
//
// The functions are defined here under their own names (and the pointers a call through an import goes by, under
// theirs), so the linker never takes them from the system's import libraries and the DLLs drop out of the import
// table.

#include <windows.h>

#include <d3d11.h>
#include <d3d9.h>
#include <dxgi1_3.h>

namespace
{

template <typename Function> Function systemFunction(const wchar_t* library, const char* name)
{
    const HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

} // namespace

extern "C" {

IDirect3D9* WINAPI Direct3DCreate9(UINT)
{
    return nullptr;
}

HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                                 const D3D_FEATURE_LEVEL* featureLevels, UINT levels, UINT sdkVersion,
                                 ID3D11Device** device, D3D_FEATURE_LEVEL* featureLevel, ID3D11DeviceContext** context)
{
    static const auto create = systemFunction<PFN_D3D11_CREATE_DEVICE>(L"d3d11.dll", "D3D11CreateDevice");
    if (!create)
        return E_NOINTERFACE;
    return create(adapter, driverType, software, flags, featureLevels, levels, sdkVersion, device, featureLevel,
                  context);
}

HRESULT WINAPI CreateDXGIFactory1(REFIID id, void** factory)
{
    using Create = HRESULT(WINAPI*)(REFIID, void**);
    static const auto create = systemFunction<Create>(L"dxgi.dll", "CreateDXGIFactory1");
    return create ? create(id, factory) : E_NOINTERFACE;
}

HRESULT WINAPI CreateDXGIFactory2(UINT flags, REFIID id, void** factory)
{
    using Create = HRESULT(WINAPI*)(UINT, REFIID, void**);
    static const auto create = systemFunction<Create>(L"dxgi.dll", "CreateDXGIFactory2");
    return create ? create(flags, id, factory) : E_NOINTERFACE;
}

decltype(&Direct3DCreate9) __imp_Direct3DCreate9 = Direct3DCreate9;
decltype(&D3D11CreateDevice) __imp_D3D11CreateDevice = D3D11CreateDevice;
decltype(&CreateDXGIFactory1) __imp_CreateDXGIFactory1 = CreateDXGIFactory1;
decltype(&CreateDXGIFactory2) __imp_CreateDXGIFactory2 = CreateDXGIFactory2;
}
