/*
 * Embeds an invoice's XML in an existing PDF, and reads such an attachment back with the
 * properties that mark it. attach_xml() loads the PDF, registers one file specification both as an
 * embedded file and in the catalogue's /AF array, replaces the metadata, and only then rewrites
 * the file. Failures, including qpdf's exceptions, come back as text that names the path, and an
 * empty string means success. read_attachment() follows the same structures in reverse and reports
 * its failures in the result's error field.
 */
#include "einvoice/pdf_attachment.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <ctime>
#include <exception>

#include "einvoice/xmp_description.h"
#include "qalo-invoice/io/files.h"

namespace qalo::invoice_tool::einvoice {
namespace {

// A file specification may carry its name under /UF, /F or both, and a match on either is enough.
// A key that is absent yields a null object, which fails isString().
bool names_file(QPDFObjectHandle filespec, const std::string& name) {
  if (!filespec.isDictionary()) return false;
  for (const char* key : {"/UF", "/F"}) {
    QPDFObjectHandle value = filespec.getKey(key);
    if (value.isString() && value.getUTF8Value() == name) return true;
  }
  return false;
}

// The catalogue's /AF array without any earlier filespec dictionary of `name`,
// then with `filespec`.
void list_in_af(QPDF& pdf, QPDFObjectHandle filespec, const std::string& name) {
  QPDFObjectHandle root = pdf.getRoot();
  QPDFObjectHandle old = root.getKey("/AF");
  QPDFObjectHandle af = QPDFObjectHandle::newArray();
  // With no /AF array yet, the new list holds just the new entry. Entries for other files are
  // carried over in their order, so attaching again under the same name replaces the old entry
  // instead of adding a second.
  if (old.isArray())
    for (int i = 0; i < old.getArrayNItems(); ++i) {
      QPDFObjectHandle item = old.getArrayItem(i);
      if (!names_file(item, name)) af.appendItem(item);
    }
  af.appendItem(filespec);
  root.replaceKey("/AF", af);
}

// The catalogue's /Metadata: the XMP packet `xmp`, uncompressed as XMP
// readers want it, in place of any the converter wrote. The converter's
// packet says only what the document information dictionary says too, so
// nothing of it is merged.
void set_metadata(QPDF& pdf, const std::string& xmp) {
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, xmp);
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
  pdf.getRoot().replaceKey("/Metadata", stream);
}

// Writes `pdf` over `path` crash-safe (replace_file()); the file keeps the
// permissions it had.
std::string write_in_place(QPDF& pdf, const std::string& path) {
  // The mode is read first because the replacement needs it, and a path that cannot be examined
  // ends the work before anything is serialised.
  result<file_facts> old = file_status(path);
  if (!old.ok()) return old.error();
  std::string bytes;
  try {
    // qpdf reads objects from the source file as it needs them, so that file must stay intact
    // until writing ends. The whole output is therefore gathered in memory first, and an exception
    // on the way leaves the file as it was.
    Pl_String out("pdf", nullptr, bytes);
    QPDFWriter writer(pdf);
    writer.setOutputPipeline(&out);
    writer.write();
  } catch (const std::exception& e) {
    return path + ": " + e.what();
  }
  return replace_file(path, bytes, old.value().mode);
}

}  // namespace

std::string attach_xml(const std::string& pdf_path, std::string_view xml, const std::string& mod_date) {
  try {
    QPDF pdf;
    // Warnings about a damaged input go nowhere: a library writes no
    // lines of its own, and qpdf's repairs are what is wanted anyway.
    pdf.setSuppressWarnings(true);
    pdf.processFile(pdf_path.c_str());

    QPDFEFStreamObjectHelper stream = QPDFEFStreamObjectHelper::createEFStream(pdf, std::string(xml));
    stream.setSubtype("text/xml").setModDate(mod_date);
    QPDFFileSpecObjectHelper filespec = QPDFFileSpecObjectHelper::createFileSpec(pdf, attachment_name, stream);
    filespec.setDescription("EN 16931 invoice, CII syntax");
    QPDFObjectHandle spec_object = filespec.getObjectHandle();
    // The handle refers to the same object as the helper, so the key set here is also seen through
    // the embedded files entry and /AF.
    spec_object.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Alternative"));

    QPDFEmbeddedFileDocumentHelper files(pdf);
    files.replaceEmbeddedFile(attachment_name, filespec);
    list_in_af(pdf, spec_object, attachment_name);
    result<std::string> xmp = hybrid_invoice_xmp(attachment_name);
    // Nothing has been written yet, so a failure here leaves the PDF on disk unchanged.
    if (!xmp.ok()) return pdf_path + ": " + xmp.error();
    set_metadata(pdf, xmp.value());
    return write_in_place(pdf, pdf_path);
  } catch (const std::exception& e) {
    return pdf_path + ": " + e.what();
  }
}

bool is_whole_pdf(const std::string& content) {
  if (content.rfind("%PDF-", 0) != 0) return false;
  std::size_t end = content.find_last_not_of(" \r\n");
  // Trailing spaces and line ends are skipped, then the five characters ending at `end` must be
  // the marker. For "%PDF-1.7\n%%EOF\n" `end` is 13 and the comparison starts at 9. The test for 4
  // keeps the unsigned subtraction from wrapping.
  return end != std::string::npos && end >= 4 && content.compare(end - 4, 5, "%%EOF") == 0;
}

std::string pdf_date_now() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  // The closing Z states UTC, so the time must come from gmtime_r() and not from local time. The
  // text takes 17 characters, as in D:19700101000000Z.
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

attachment read_attachment(const std::string& pdf_path, const std::string& name) {
  attachment found;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(pdf_path.c_str());
    QPDFEmbeddedFileDocumentHelper files(pdf);
    auto filespec = files.getEmbeddedFile(name);
    if (!filespec) {
      found.error = pdf_path + ": no embedded file " + name;
      return found;
    }
    QPDFEFStreamObjectHelper stream = filespec->getEmbeddedFileStream();
    // This level undoes general filters such as Flate, so the content is the file's own bytes and
    // not the compressed stream.
    auto data = stream.getObjectHandle().getStreamData(qpdf_dl_generalized);
    found.content.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    found.mime_subtype = stream.getSubtype();
    found.mod_date = stream.getModDate();
    QPDFObjectHandle relationship = filespec->getObjectHandle().getKey("/AFRelationship");
    // qpdf returns names with their slash, so "/Alternative" is stored as "Alternative".
    if (relationship.isName()) found.af_relationship = relationship.getName().substr(1);
    // An entry counts as listed only if it is a reference to the very same object, by number and
    // generation. A separate dictionary with the same file name does not count.
    QPDFObjectHandle af = pdf.getRoot().getKey("/AF");
    if (af.isArray())
      for (int i = 0; i < af.getArrayNItems(); ++i)
        if (af.getArrayItem(i).isIndirect() && af.getArrayItem(i).getObjGen() == filespec->getObjectHandle().getObjGen())
          found.listed_in_af = true;
  } catch (const std::exception& e) {
    found.error = pdf_path + ": " + e.what();
  }
  return found;
}

}  // namespace qalo::invoice_tool::einvoice
