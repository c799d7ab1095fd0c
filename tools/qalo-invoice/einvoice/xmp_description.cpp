#include "einvoice/xmp_description.h"

#include "einvoice/xml_out.h"

namespace qalo::invoice_tool::einvoice {
namespace {

const char* const fx_namespace = "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#";

struct fx_property {
  const char* name;
  const char* description;
};

// The properties as the extension schema describes them, in the order
// readers' own descriptions give them.
const fx_property fx_properties[] = {
    {"DocumentFileName", "The name of the embedded XML document"},
    {"DocumentType", "The type of the hybrid document in capital letters, e.g. INVOICE or ORDER"},
    {"Version", "The actual version of the standard applying to the embedded XML document"},
    {"ConformanceLevel", "The conformance level of the embedded XML document"},
};

void extension_schema(xml_out& out) {
  out.open("rdf:Description");
  out.attribute("rdf:about", "");
  out.attribute("xmlns:pdfaExtension", "http://www.aiim.org/pdfa/ns/extension/");
  out.attribute("xmlns:pdfaSchema", "http://www.aiim.org/pdfa/ns/schema#");
  out.attribute("xmlns:pdfaProperty", "http://www.aiim.org/pdfa/ns/property#");
  out.open("pdfaExtension:schemas");
  out.open("rdf:Bag");
  out.open("rdf:li");
  out.attribute("rdf:parseType", "Resource");
  out.element("pdfaSchema:schema", "Hybrid invoice extension schema");
  out.element("pdfaSchema:namespaceURI", fx_namespace);
  out.element("pdfaSchema:prefix", "fx");
  out.open("pdfaSchema:property");
  out.open("rdf:Seq");
  for (const fx_property& p : fx_properties) {
    out.open("rdf:li");
    out.attribute("rdf:parseType", "Resource");
    out.element("pdfaProperty:name", p.name);
    out.element("pdfaProperty:valueType", "Text");
    out.element("pdfaProperty:category", "external");
    out.element("pdfaProperty:description", p.description);
    out.close();
  }
  out.close();  // rdf:Seq
  out.close();  // pdfaSchema:property
  out.close();  // rdf:li
  out.close();  // rdf:Bag
  out.close();  // pdfaExtension:schemas
  out.close();  // rdf:Description
}

}  // namespace

result<std::string> hybrid_invoice_xmp(const std::string& file_name) {
  xml_out out(false);
  // The packet's begin mark is a byte order mark, which says the packet's
  // encoding (UTF-8); the id is the one fixed for every XMP packet.
  out.instruction("xpacket", "begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"");
  out.open("x:xmpmeta");
  out.attribute("xmlns:x", "adobe:ns:meta/");
  out.open("rdf:RDF");
  out.attribute("xmlns:rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#");
  extension_schema(out);
  out.open("rdf:Description");
  out.attribute("rdf:about", "");
  out.attribute("xmlns:fx", fx_namespace);
  out.element("fx:DocumentType", "INVOICE");
  out.element("fx:DocumentFileName", file_name);
  out.element("fx:Version", "1.0");
  out.element("fx:ConformanceLevel", "EN 16931");
  out.close();
  out.close();  // rdf:RDF
  out.close();  // x:xmpmeta
  // "w": the packet may be written over in place.
  out.instruction("xpacket", "end=\"w\"");
  return out.finish();
}

}  // namespace qalo::invoice_tool::einvoice
