/*
 * Both checks set the output string and answer false; the manual one also shows that string in a
 * message box over the active window.
 */
#include <Update/UpdateProduct.h>

#include <windows.h>

CUpdateProduct::CUpdateProduct(QCRegistry& registry, const CString& product, const CString& version)
    : m_registry(registry), m_product(product), m_version(version)
{
}

CUpdateProduct::~CUpdateProduct() = default;

bool CUpdateProduct::AutomaticCheck(CString& output)
{
    // Clears what an earlier check may have left in the string.
    output.Empty();
    return false;
}

bool CUpdateProduct::ManualCheck(CString& output)
{
    output = L"No update service is set up: the program cannot look for a newer version of itself.";
    ::MessageBoxW(::GetActiveWindow(), output.GetString(), m_product.GetString(), MB_OK | MB_ICONINFORMATION);
    return false;
}
