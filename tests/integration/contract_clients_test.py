#!/usr/bin/python3
"""Reads every contract unit's service description with clients nobody here wrote.

zeep (Debian's python3-zeep) loads each unit's WSDL from the folder kestu-contracts writes it to,
lists its operations and builds requests that must equal what the library's XML writer writes for
the same arguments; xmllint validates the samples of every registered type of the document-style
units against the unit's schema. Nothing is fetched from the network: the folder holds all a
description imports (for rpc/encoded units, the SOAP encoding's schema), and a client that reached
for anything else would fail.

Usage: contract_clients_test.py PATH/TO/kestu-contracts [unittest options]
       contract_clients_test.py --load FILE...   (what the test runs with no network)
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
from urllib.parse import parse_qsl

from lxml import etree
import zeep
from zeep.transports import Transport

TOOL = None

XSI = "http://www.w3.org/2001/XMLSchema-instance"

# The units whose messages are document/literal: their samples are checked against the schema.
DOCUMENT_UNITS = [
    "WSIntegracaoRavex", "WSIntegracaoSafeTrace", "WSCargas", "WSNFe", "WSCTe", "WSMDFe",
    "InvoiceCareServices1", "U_RoterizacaoVisilogWS", "WS_PamCard",
]

# Samples that cannot be valid documents of the schema, per unit, and why.
NOT_VALID_ALONE = {
    # The class shares its name with the operation's request element of the same namespace,
    # which the schema declares instead; the class is only ever a property's type.
    "WSIntegracaoRavex": {"sgrRetornaReservasCliente"},
}

# Operations whose requests zeep builds; each with our arguments (JSON, as `kestu-contracts
# request` takes them) and zeep's (arrays of items under their item name). At least one per unit.
REQUESTS = [
    ("IKAVCep", "ConsultaCep", {"pHashAut": "h", "cep": "01001000", "pInfo": "i"}, None),
    ("SiviraFullWebServiceSoap", "CancelarViagem",
     {"Login": "l", "Senha": "s", "IdViagem": 12, "Identificador": "V-1", "Cnpj": "1", "Anomalia": "a"}, None),
    ("SiviraFullWebServiceSoap", "GravarLog", {"Login": "l", "Senha": "s", "Texto": "t", "Arquivo": "f"}, None),
    ("LeitorCarnesWS", "xml", {"xml": "<a/>", "codigoEmpresa": "7", "senha": "s"}, None),
    ("ICargas", "AgruparCargas", {"ProtocoloCargas": [1, 2, 3]}, {"ProtocoloCargas": {"int": [1, 2, 3]}}),
    ("ICargas", "EncerrarCarga", {"protocoloIntegracaoCarga": 7, "ObservacaoEncerramento": None}, None),
    ("ICargas", "ConfirmarFrete", {"protocolo": {}}, None),
    ("ICargas", "InformarSeparacaoMercadoria",
     {"protocolo": 5, "percentualSeparacao": 50, "separacaoMercadoriaConfirmada": True}, None),
    ("INFe", "BuscarNotasPorNumeroCarga",
     {"numerosCarga": ["C1", "C2"], "dataCriacaoCargaInicial": "2024-01-01", "dataCriacaoCargaFinal": None,
      "codigoIntegracaoFilial": "F", "destinatario": "D", "codigoTipoOperacao": "T"},
     {"numerosCarga": {"string": ["C1", "C2"]}, "dataCriacaoCargaInicial": "2024-01-01",
      "dataCriacaoCargaFinal": None, "codigoIntegracaoFilial": "F", "destinatario": "D",
      "codigoTipoOperacao": "T"}),
    ("ICTe", "BuscarCTes", {"protocolo": {}, "tipoDocumentoRetorno": "PDF", "inicio": 0, "limite": 50}, None),
    ("ICTe", "BuscarCTePorChave", {"chaveCTe": "3524"}, None),
    ("IMDFe", "SolicitarEncerramentoMDFePorChaveCTe", {"chaveCTe": "3524"}, None),
    ("IMDFe", "BuscarMDFePorProtocolo", {"protocoloMDFe": 9, "tipoDocumentoRetorno": "Todos"}, None),
    ("InvoiceCareServicesSoap", "ObterListagemNFe",
     {"userName": "u", "Password": "p", "tipoNfe": 1, "PeriodoMesAno": "03/2024"}, None),
    ("IKAV", "ConsultaNotasDestinadas",
     {"grupo": "g", "cnpj": "1", "datainicial": "a", "datafinal": "b", "limit": 10, "customwhere": "w"}, None),
    ("VisiLog_Rotas_PRO_WSSoap", "getRotas",
     {"SeacAut": "a", "Lote": "1", "status": "s", "codRota": "r", "date": "d"}, None),
    ("WSTransacional", "execute",
     {"arg0": {"context": "c", "fields": [{"key": "k", "value": "v"}]}}, None),
    ("ATMWebSvrPortType", "averbaCTe", {"usuario": "u", "senha": "s", "codatm": "c", "xmlCTe": "x"}, None),
]


class OfflineTransport(Transport):
    """Loads files only: a client that reached for anything on the network fails."""

    def load(self, url):
        if re.match(r"^[a-z][a-z0-9+.-]*://", url) and not url.startswith("file://"):
            raise IOError("the test fetches nothing: " + url)
        return super().load(url)


def load_alone(paths, transport):
    """Loads each description (.wsdl) with zeep and compiles each schema (.xsd) with lxml, from the
    files alone; prints each path done."""
    for path in paths:
        if path.endswith(".wsdl"):
            zeep.Client(path, transport=transport)
        else:
            etree.XMLSchema(etree.parse(path))
        print(path, flush=True)


def unshare_permitted():
    try:
        return subprocess.run(["unshare", "-n", "true"], capture_output=True, timeout=60).returncode == 0
    except OSError:
        return False


def tool(*args, env=None):
    run = subprocess.run([TOOL, *args], capture_output=True, env=env, timeout=120)
    if run.returncode != 0:
        raise AssertionError("kestu-contracts %s: exit %d: %s" % (" ".join(args), run.returncode,
                                                                    run.stderr.decode()))
    return run.stdout


def outline(element):
    """Each element as (depth, namespace, name, text, nil), in document order; xsi:type left out,
    since zeep writes no encoded types."""
    lines = []

    def walk(e, depth):
        q = etree.QName(e)
        text = (e.text or "").strip()
        lines.append((depth, q.namespace, q.localname, text, e.get("{%s}nil" % XSI) == "true"))
        for child in e:
            if isinstance(child.tag, str):
                walk(child, depth + 1)

    walk(element, 0)
    return lines


class ContractClients(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.listing = json.loads(tool("list", "--json"))
        cls.units = [u["unit"] for u in cls.listing["units"]]
        cls.clients = {}
        cls.interface_unit = {}
        for unit in cls.units:
            path = tool("wsdl", unit, "--out", cls.dir.name).decode().strip()
            assert path == os.path.join(cls.dir.name, unit + ".wsdl"), path
            cls.clients[unit] = zeep.Client(path, transport=OfflineTransport())
        for u in cls.listing["units"]:
            for i in u["interfaces"]:
                cls.interface_unit[i["name"]] = u["unit"]

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_zeep_lists_the_registered_operations_of_every_binding(self):
        self.assertEqual(len(self.units), 12)
        for u in self.listing["units"]:
            client = self.clients[u["unit"]]
            ports = client.wsdl.services[u["unit"]].ports
            self.assertEqual(sorted(ports), sorted(i["name"] + "Port" for i in u["interfaces"]))
            for i in u["interfaces"]:
                with self.subTest(interface=i["name"]):
                    binding = ports[i["name"] + "Port"].binding
                    self.assertEqual(list(binding._operations), [op["name"] for op in i["operations"]])

    def test_every_unit_loads_from_its_folder_with_no_network_at_all(self):
        # The descriptions written with --out, and each unit's schema files in a folder of their own.
        paths = [os.path.join(self.dir.name, unit + ".wsdl") for unit in self.units]
        for unit in self.units:
            folder = os.path.join(self.dir.name, "schemas", unit)
            os.makedirs(folder)
            paths.append(tool("xsd", unit, folder).decode().strip())
        rpc = [u for u in self.units if os.path.exists(os.path.join(self.dir.name, "schemas", u,
                                                                    "soap-encoding.xsd"))]
        self.assertEqual(sorted(rpc), ["WS_CEP", "WS_MDE"])
        if not unshare_permitted():
            # Where no network namespace may be made: a transport that refuses any address but a
            # file's.
            load_alone(paths, OfflineTransport())
            return
        # In a network namespace of its own, with only a loopback that is down, and zeep's own
        # transport.
        run = subprocess.run(["unshare", "-n", "/usr/bin/python3", os.path.abspath(__file__), "--load", *paths],
                             capture_output=True, text=True, timeout=300)
        self.assertEqual(run.returncode, 0, run.stderr[-4000:])
        self.assertEqual(run.stdout.splitlines(), paths)

    def test_zeep_builds_the_requests_the_library_writes(self):
        covered = set()
        for interface, operation, ours, theirs in REQUESTS:
            with self.subTest(operation=interface + "." + operation):
                unit = self.interface_unit[interface]
                covered.add(unit)
                client = self.clients[unit]
                service = client.bind(unit, interface + "Port")
                envelope = client.create_message(service, operation, **(ours if theirs is None else theirs))
                body = envelope.find("{http://schemas.xmlsoap.org/soap/envelope/}Body")
                expected = etree.fromstring(tool("request", interface, operation, json.dumps(ours)))
                self.assertEqual(outline(body[0]), outline(expected))
        self.assertEqual(covered, set(self.units))

    def test_zeep_sends_the_http_bindings_arguments_as_text_fields(self):
        ravex = next(u for u in self.listing["units"] if u["unit"] == "WSIntegracaoRavex")
        client = self.clients["WSIntegracaoRavex"]
        http = [i for i in ravex["interfaces"] if i["name"].endswith(("HttpGet", "HttpPost"))]
        self.assertEqual(len(http), 2)
        for i in http:
            binding = client.bind("WSIntegracaoRavex", i["name"] + "Port")._binding
            for op in i["operations"]:
                with self.subTest(operation=i["name"] + "." + op["name"]):
                    args = {a["name"]: "v%d" % n for n, a in enumerate(op["arguments"])}
                    message = binding.create_message(op["name"], **args)
                    self.assertEqual(message.path, "/" + op["name"])
                    # GET: the query's fields; POST: the form, URL-encoded.
                    fields = (parse_qsl(message.content) if isinstance(message.content, str)
                              else list(message.content.items()))
                    self.assertEqual(fields, list(args.items()))

    def test_samples_of_the_document_style_units_validate_against_their_schema(self):
        for unit in DOCUMENT_UNITS:
            with self.subTest(unit=unit):
                folder = os.path.join(self.dir.name, unit)
                os.mkdir(folder)
                schema = tool("xsd", unit, folder).decode().strip()
                samples = os.path.join(folder, "samples")
                os.mkdir(samples)
                tool("sample", "--unit", unit, "--all", samples)
                files = sorted(os.listdir(samples))
                types = [t for u in self.listing["units"] if u["unit"] == unit
                         for kind in ("classes", "enumerations", "arrays", "stringTypes") for t in u[kind]]
                self.assertEqual(len(files), len(types))
                if not files:
                    continue
                run = subprocess.run(["xmllint", "--noout", "--nonet", "--schema", schema,
                                      *[os.path.join(samples, f) for f in files]],
                                     capture_output=True, text=True, timeout=300)
                failed = set(re.findall(r"([^/\s]+)\.xml fails to validate", run.stderr))
                valid = set(re.findall(r"([^/\s]+)\.xml validates", run.stderr))
                self.assertEqual(failed, NOT_VALID_ALONE.get(unit, set()), run.stderr[-4000:])
                self.assertEqual(len(valid) + len(failed), len(files), run.stderr[-4000:])

    def test_settings_change_a_namespace_and_an_address(self):
        settings = os.path.join(self.dir.name, "settings.ini")
        with open(settings, "w") as f:
            f.write("[contracts]\n"
                    "platform_namespace=http://sgt.example.test/\n"
                    "address.WSCargas=https://sgt.example.test/SGT.WebService/Cargas.svc\n")
        env = dict(os.environ, KESTU_SETTINGS=settings)
        listing = json.loads(tool("list", "--json", env=env))
        cargas = next(u for u in listing["units"] if u["unit"] == "WSCargas")
        self.assertEqual(cargas["namespace"], "configured")
        self.assertEqual(cargas["address"], "https://sgt.example.test/SGT.WebService/Cargas.svc")
        self.assertEqual(cargas["interfaces"][0]["namespace"], "http://sgt.example.test/")
        ravex = next(u for u in listing["units"] if u["unit"] == "WSIntegracaoRavex")
        self.assertIn("not configured", ravex["namespace"])
        self.assertIn("trip_monitoring_namespace", ravex["namespace"])
        self.assertIn("not configured", ravex["addressState"])
        text = tool("list", env=env).decode()
        self.assertIn("address https://sgt.example.test/SGT.WebService/Cargas.svc (configured)", text)

        wsdl = etree.fromstring(tool("wsdl", "WSCargas", env=env))
        self.assertEqual(wsdl.get("targetNamespace"), "http://sgt.example.test/")
        address = wsdl.find(".//{http://schemas.xmlsoap.org/wsdl/soap/}address")
        self.assertEqual(address.get("location"), "https://sgt.example.test/SGT.WebService/Cargas.svc")
        action = wsdl.find(".//{http://schemas.xmlsoap.org/wsdl/soap/}operation")
        self.assertEqual(action.get("soapAction"), "http://sgt.example.test/ICargas/GerarEncaixeRetira")

        # A mistyped key or a value that is no URI is refused, naming the key only.
        for line, key in (("platform_namspace=http://x/", "platform_namspace"),
                          ("address.WSCargas=ftp://files.example.test/", "address.WSCargas"),
                          ("message_namespace=not a uri", "message_namespace")):
            with open(settings, "w") as f:
                f.write("[contracts]\n" + line + "\n")
            run = subprocess.run([TOOL, "list"], capture_output=True, text=True, env=env, timeout=60)
            self.assertEqual(run.returncode, 1, line)
            self.assertIn(key, run.stderr)
            self.assertNotIn(line.split("=", 1)[1], run.stderr)


if __name__ == "__main__":
    if sys.argv[1] == "--load":
        load_alone(sys.argv[2:], Transport())
        sys.exit(0)
    TOOL = sys.argv.pop(1)
    unittest.main()
