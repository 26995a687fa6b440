// Problems met while reading a PDF file, reported to an error handler.
#pragma once

namespace QuarnPdfImport {

// Error types passed to CErrorHandler::OnError.
enum ErrorType {
  ErrorSyntaxWarning = 1,   // damage the reader repaired
  ErrorSyntax = 2,          // damage it skipped
  ErrorIO = 3,              // the file could not be read
  ErrorUnsupported = 4,     // a feature the reader does not handle
  ErrorInternal = 5,
  ErrorNotAllowed = 6,      // the file's permissions refuse the operation
  ErrorConfiguration = 7,   // a font or encoding table missing on this machine
  ErrorOther = 8,
  ErrorNewerVersion = 9,    // the file says it is of a PDF version newer than the reader's
  ErrorUnknownOperator = 10 // content uses an operator of a newer PDF version
};

class CErrorHandler {
public:
  virtual ~CErrorHandler() = default;
  virtual void OnError(int type) { OnErrorDefault(type); }
  // The default handling: nothing is shown; the count is kept for tests.
  void OnErrorDefault(int type);
  int GetDefaultCount() const { return m_defaultCount; }
  int GetLastType() const { return m_lastType; }

private:
  int m_defaultCount = 0;
  int m_lastType = 0;
};

// Passes problems on to the handler set on it (none: they are dropped). The
// handler is not owned.
class CErrorForwarder {
public:
  virtual ~CErrorForwarder() = default;
  void SetErrorHandler(CErrorHandler* handler) { m_handler = handler; }
  CErrorHandler* GetErrorHandler() const { return m_handler; }
  void ReportError(int type) {
    if (m_handler)
      m_handler->OnError(type);
  }

private:
  CErrorHandler* m_handler = nullptr;
};

}  // namespace QuarnPdfImport
